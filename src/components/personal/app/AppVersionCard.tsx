import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { appVersionConfig, currentRelease } from '../../../configs/app/appVersionConfig';
import { formatSettingsDate } from '../../../viewModels/settings/personalSettingsViewModel';
import { AppReleaseHighlights } from './AppReleaseHighlights';
import { AppReleaseHistory } from './AppReleaseHistory';
import { ReleaseTagBadge } from './releaseTag';

/** The running version with its highlights, and the way to the release history. */
export function AppVersionCard() {
  const { t, i18n } = useTranslation();
  const [historyOpen, setHistoryOpen] = useState(false);
  const release = currentRelease();
  const date = release.date ? formatSettingsDate(release.date, i18n.language) : '';
  return (
    <div className="ts-version-card">
      <div className="ts-version-card__head">
        <div className="ts-version-card__identity">
          <span className="ts-version-card__product">{appVersionConfig.productName}</span>
          <ReleaseTagBadge tag={release.tag} />
        </div>
        <button
          type="button"
          className="ts-settings-link-button"
          aria-label={t('settings.version.viewAll')}
          aria-haspopup="dialog"
          onClick={() => setHistoryOpen(true)}
        >
          {t('common.more')}
        </button>
      </div>
      <p className="ts-version-card__version">
        v{release.version}
        {date ? ` · ${date}` : ''}
      </p>
      <p className="ts-version-card__notes-title">{t('settings.version.releaseNotes')}</p>
      <AppReleaseHighlights version={release.version} tag={release.tag} />
      <AppReleaseHistory open={historyOpen} onClose={() => setHistoryOpen(false)} />
    </div>
  );
}
