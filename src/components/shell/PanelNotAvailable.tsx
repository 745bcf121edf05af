import { useTranslation } from 'react-i18next';

/** The body of a panel whose content is not part of this build yet. */
export function PanelNotAvailable() {
  const { t } = useTranslation();
  return (
    <p className="ts-panel-not-available" role="status">
      {t('panels.notAvailableYet')}
    </p>
  );
}
