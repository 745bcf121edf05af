import { useTranslation } from 'react-i18next';
import { personalSettingsActions, usePersonalSettings } from '../../../viewModels/settings/personalSettingsViewModel';
import { ChoiceButtons } from './ChoiceButtons';

/** How the airport panel's procedure tab groups its rows. */
export function ProcedureGroupingRow() {
  const { t } = useTranslation();
  const { procedureGroupMode } = usePersonalSettings();
  return (
    <ChoiceButtons
      label={t('settings.airport.procedureGroupingHint')}
      choices={[
        { value: 'fix', label: t('airports.procedure.groupByFix') },
        { value: 'procedure', label: t('airports.procedure.groupByProcedure') },
      ]}
      value={procedureGroupMode}
      onChange={personalSettingsActions.setProcedureGroupMode}
    />
  );
}
