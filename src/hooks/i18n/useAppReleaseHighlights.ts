import { useTranslation } from 'react-i18next';
import { releaseHighlightsKey, toHighlights } from '../../utils/updater/releaseNotes';

/** The release highlights of `version` in the current interface language; empty when there are none. */
export function useAppReleaseHighlights(version: string): string[] {
  const { t } = useTranslation();
  // A missing key comes back as the key text, which is not an array.
  return toHighlights(t(releaseHighlightsKey(version), { returnObjects: true }));
}
