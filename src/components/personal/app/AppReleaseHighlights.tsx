import type { ReleaseTag } from '../../../configs/app/appVersionConfig';
import { useAppReleaseHighlights } from '../../../hooks/i18n/useAppReleaseHighlights';

export function AppReleaseHighlights({ version, tag }: { version: string; tag: ReleaseTag }) {
  const highlights = useAppReleaseHighlights(version);
  if (highlights.length === 0) return null;
  return (
    <ul className={`ts-release-highlights ts-release-highlights--${tag}`}>
      {highlights.map((text, index) => (
        <li key={index}>{text}</li>
      ))}
    </ul>
  );
}
