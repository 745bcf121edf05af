import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import { sessionLogout } from '../../services/api/auth/sessionLogout';
import { usePersonalPanelStore } from '../../store/personalPanelStore';
import { SettingsAttributions } from './SettingsAttributions';
import { settingsSections, type SettingsSection } from './settingsSections';
import './settings.css';

function SectionBlock({ section, open, onToggle }: { section: SettingsSection; open: boolean; onToggle: () => void }) {
  const { t } = useTranslation();
  const bodyId = useId();
  return (
    <section className={open ? 'ts-settings-section is-open' : 'ts-settings-section'}>
      <h3 className="ts-settings-section__heading">
        <button type="button" className="ts-settings-section__toggle" aria-expanded={open} aria-controls={bodyId} onClick={onToggle}>
          <span>
            {t(section.titleKey)}
            {section.experimental ? (
              <span className="ts-settings-experimental-mark" aria-hidden="true">
                *
              </span>
            ) : null}
          </span>
          <svg className="ts-settings-section__chevron" viewBox="0 0 24 24" width="16" height="16" aria-hidden="true">
            <path d="M6 9l6 6 6-6" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" />
          </svg>
        </button>
      </h3>
      {open ? (
        <div id={bodyId} className="ts-settings-section__body">
          {section.rows.map((Row, index) => (
            <Row key={index} />
          ))}
          {section.experimental ? <p className="ts-settings-footnote">* {t('common.experimental')}</p> : null}
        </div>
      ) : null}
    </section>
  );
}

const sectionsOpenAtFirst = settingsSections.filter((s) => s.openAtFirst).map((s) => s.id);

/** The personal settings: collapsible sections, sign-out and the credits. */
export function SettingsView() {
  const { t } = useTranslation();
  const chosen = usePersonalPanelStore((s) => s.openSettingsSections);
  const openSections = chosen ?? sectionsOpenAtFirst;
  const toggle = (id: string) =>
    usePersonalPanelStore.getState().setOpenSettingsSections(openSections.includes(id) ? openSections.filter((open) => open !== id) : [...openSections, id]);

  return (
    <div className="ts-settings">
      {settingsSections.map((section) => (
        <SectionBlock key={section.id} section={section} open={openSections.includes(section.id)} onToggle={() => toggle(section.id)} />
      ))}
      <button type="button" className="ts-settings-logout" onClick={sessionLogout}>
        {t('settings.logout')}
      </button>
      <SettingsAttributions />
    </div>
  );
}

export default SettingsView;
