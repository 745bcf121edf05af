import { useTranslation } from 'react-i18next';
import type { ReleaseTag } from '../../../configs/app/appVersionConfig';

/** The coloured badge of a release's tag: green for a release, amber for a pre-release. */
export function ReleaseTagBadge({ tag }: { tag: ReleaseTag }) {
  const { t } = useTranslation();
  return (
    <span className={`ts-release-tag ts-release-tag--${tag}`}>
      {tag === 'release' ? t('app.release.tag.release') : t('app.release.tag.preRelease')}
    </span>
  );
}
