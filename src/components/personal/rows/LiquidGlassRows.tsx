import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  liquidGlassSupported,
  personalSettingsActions,
  usePersonalSettings,
} from '../../../viewModels/settings/personalSettingsViewModel';
import { ChoiceButtons } from './ChoiceButtons';
import { SwitchRow } from './SwitchRow';

export function LiquidGlassRows() {
  const { t } = useTranslation();
  const { liquidGlassEnabled, liquidGlassStrength } = usePersonalSettings();
  const [supported] = useState(liquidGlassSupported);
  return (
    <>
      <SwitchRow
        label={t('settings.liquidGlass.enable')}
        description={supported ? t('settings.liquidGlass.enableDesc') : t('settings.liquidGlass.unsupportedPlatform')}
        checked={supported && liquidGlassEnabled}
        disabled={!supported}
        onChange={personalSettingsActions.setLiquidGlassEnabled}
      />
      {supported && liquidGlassEnabled ? (
        <ChoiceButtons
          label={t('settings.liquidGlass.opacity')}
          choices={[
            { value: 'weak', label: t('common.weak') },
            { value: 'medium', label: t('common.medium') },
            { value: 'strong', label: t('common.strong') },
          ]}
          value={liquidGlassStrength}
          onChange={personalSettingsActions.setLiquidGlassStrength}
        />
      ) : null}
    </>
  );
}
