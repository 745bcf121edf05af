import { Component, type ErrorInfo, type ReactNode } from 'react';
import { i18n } from '../../i18n';
import { buildCrashReport } from './crashReport';
import './blueScreen.css';

interface Props {
  children?: ReactNode;
}

interface State {
  report: string | null;
}

/** Replaces its subtree with the crash screen when anything beneath it fails to render. */
export class BlueScreenErrorBoundary extends Component<Props, State> {
  override state: State = { report: null };

  static getDerivedStateFromError(error: unknown): State {
    return { report: buildCrashReport({ error }) };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('[BlueScreenErrorBoundary]', error);
    this.setState({ report: buildCrashReport({ error, componentStack: info.componentStack }) });
  }

  override render() {
    if (this.state.report === null) return this.props.children;
    // Sits above the localisation provider, so it reads texts from the library directly.
    const t = i18n.t.bind(i18n);
    return (
      <div className="ts-bsod" role="alert">
        <div className="ts-bsod__inner">
          <div className="ts-bsod__face" aria-hidden="true">(´;ω;｀)</div>
          <h1 className="ts-bsod__title">{t('errors.bsodTitle')}</h1>
          <p className="ts-bsod__subtitle">{t('errors.bsodSubtitle')}</p>
          <p className="ts-bsod__progress">100% complete</p>
          <h2 className="ts-bsod__info-header">{t('errors.bsodInfoHeader')}</h2>
          <pre className="ts-bsod__report" tabIndex={0}>{this.state.report}</pre>
          <p className="ts-bsod__reload">
            {t('errors.bsodReloadPre')} <kbd>F5</kbd> {t('errors.bsodReloadOr')}{' '}
            <button type="button" className="ts-bsod__reload-button" onClick={() => window.location.reload()}>
              {t('errors.bsodReloadButton')}
            </button>
          </p>
        </div>
      </div>
    );
  }
}
