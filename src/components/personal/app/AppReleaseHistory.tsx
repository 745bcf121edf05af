import { useTranslation } from 'react-i18next';
import { appVersionConfig, currentRelease } from '../../../configs/app/appVersionConfig';
import { formatSettingsDate } from '../../../viewModels/settings/personalSettingsViewModel';
import { SettingsDetails } from '../SettingsDetails';
import { AppReleaseHighlights } from './AppReleaseHighlights';
import { ReleaseTagBadge } from './releaseTag';

/** Every release of the app, newest first, with the running one marked. */
export function AppReleaseHistory({ open, onClose }: { open: boolean; onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const running = currentRelease().version;
  return (
    <SettingsDetails
      open={open}
      onClose={onClose}
      sheetId="appReleaseDetailsPanel"
      maxWidthPx={720}
      title={t('settings.version.historyTitle')}
      subtitle={t('settings.version.historySubtitle')}
      closeLabel={t('settings.version.closeHistory')}
    >
      <ol className="ts-release-history">
        {appVersionConfig.releases.map((release) => (
          <li key={release.version} className="ts-release-history__item">
            <div className="ts-release-history__head">
              <span className="ts-release-history__version">v{release.version}</span>
              <ReleaseTagBadge tag={release.tag} />
              {release.version === running ? <span className="ts-release-tag ts-release-tag--current">{t('app.release.tag.current')}</span> : null}
              <span className="ts-release-history__date">{formatSettingsDate(release.date, i18n.language)}</span>
            </div>
            <p className="ts-release-history__title">{release.title}</p>
            <AppReleaseHighlights version={release.version} tag={release.tag} />
          </li>
        ))}
      </ol>
    </SettingsDetails>
  );
}
