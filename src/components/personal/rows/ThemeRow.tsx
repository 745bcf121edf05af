import { useTranslation } from 'react-i18next';
import { personalSettingsActions, usePersonalSettings } from '../../../viewModels/settings/personalSettingsViewModel';
import { ChoiceButtons } from './ChoiceButtons';

export function ThemeRow() {
  const { t } = useTranslation();
  const { themePreference } = usePersonalSettings();
  return (
    <ChoiceButtons
      label={t('settings.theme.systemTheme')}
      choices={[
        { value: 'light', label: t('common.day') },
        { value: 'dark', label: t('common.night') },
        { value: 'system', label: t('settings.theme.followSystem') },
      ]}
      value={themePreference}
      onChange={personalSettingsActions.setTheme}
    />
  );
}
