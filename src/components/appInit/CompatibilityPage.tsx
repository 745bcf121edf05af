import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { hasCriticalFailure, runCompatibilityChecks, type CompatibilityCheck, type CompatibilityResult } from './compatibilityChecks';
import './appInit.css';

interface Props {
  checks?: readonly CompatibilityCheck[];
}

/** Blocks the application while a required browser capability is missing. */
export function CompatibilityPage({ checks }: Props) {
  const { t } = useTranslation();
  const [failures, setFailures] = useState<CompatibilityResult[] | null>(null);
  const run = useRef(0);

  const runChecks = useCallback(() => {
    const id = ++run.current;
    setFailures(null);
    void runCompatibilityChecks(checks).then((results) => {
      if (id !== run.current) return;
      setFailures(hasCriticalFailure(results) ? results.filter((r) => !r.ok) : null);
    });
  }, [checks]);

  useEffect(() => {
    runChecks();
    return () => {
      run.current++;
    };
  }, [runChecks]);

  if (!failures) return null;
  return (
    <div className="ts-compat" role="alertdialog" aria-modal="true" aria-labelledby="ts-compat-title">
      <div className="ts-compat__card">
        <div className="ts-compat__badge" aria-hidden="true">!</div>
        <h1 id="ts-compat-title" className="ts-compat__title">{t('compatibility.title')}</h1>
        <p className="ts-compat__subtitle">{t('compatibility.subtitle')}</p>
        <ul className="ts-compat__list">
          {failures.map((r, i) => (
            <li key={`${r.id}-${i}`} className="ts-compat__row">
              <span className="ts-compat__cross" aria-hidden="true">✗</span>
              <span>
                <strong>{t(r.labelKey)}</strong>
                {r.detailKey ? <span className="ts-compat__detail">{t(r.detailKey, r.detailValues)}</span> : null}
              </span>
            </li>
          ))}
        </ul>
        <button type="button" className="ts-compat__retry" onClick={runChecks}>
          {t('compatibility.retry')}
        </button>
      </div>
    </div>
  );
}
