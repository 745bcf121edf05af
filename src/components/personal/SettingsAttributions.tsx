import { Fragment } from 'react';
import { useTranslation } from 'react-i18next';
import { appVersionConfig } from '../../configs/app/appVersionConfig';
import { attributions } from '../../configs/app/attributionConfig';

export function SettingsAttributions() {
  const { t } = useTranslation();
  return (
    <footer className="ts-settings-attributions">
      <h3 className="ts-settings-attributions__title">{t('settings.attribution.title')}</h3>
      <dl>
        {attributions.map((entry) => (
          <div key={entry.labelKey} className="ts-settings-attributions__row">
            <dt>{t(entry.labelKey)}</dt>
            <dd>
              {entry.sources.map((source, index) => (
                <Fragment key={source.name}>
                  {index > 0 ? '、' : null}
                  <a href={source.url} target="_blank" rel="noopener noreferrer">
                    {source.name}
                  </a>
                </Fragment>
              ))}
            </dd>
          </div>
        ))}
      </dl>
      <p className="ts-settings-attributions__copyright">{appVersionConfig.copyright}</p>
    </footer>
  );
}
