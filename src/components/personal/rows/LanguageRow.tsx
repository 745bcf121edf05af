import { useTranslation } from 'react-i18next';
import { APP_LOCALES, LOCALE_NAME_KEYS } from '../../../i18n/locales';
import { personalSettingsActions, usePersonalSettings } from '../../../viewModels/settings/personalSettingsViewModel';
import { ChoiceButtons } from './ChoiceButtons';

export function LanguageRow() {
  const { t } = useTranslation();
  const { locale } = usePersonalSettings();
  return (
    <ChoiceButtons
      label={t('settings.language.title')}
      choices={APP_LOCALES.map((value) => ({ value, label: t(LOCALE_NAME_KEYS[value]) }))}
      value={locale}
      onChange={personalSettingsActions.setLocale}
    />
  );
}
