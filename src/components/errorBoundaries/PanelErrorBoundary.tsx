import { Component, type ErrorInfo, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import './panelError.css';

function PanelCrashNotice({ onRetry }: { onRetry: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="ts-panel-crash" role="alert">
      <p className="ts-panel-crash__title">{t('panels.crash.title')}</p>
      <p className="ts-panel-crash__detail">{t('panels.crash.detail')}</p>
      <button type="button" className="ts-panel-crash__retry" onClick={onRetry}>
        {t('panels.crash.retry')}
      </button>
    </div>
  );
}

interface Props {
  children?: ReactNode;
}

interface State {
  failed: boolean;
}

/**
 * Keeps a rendering failure inside one panel or sheet: its content is
 * replaced by a short notice with Retry, and everything around it keeps working.
 */
export class PanelErrorBoundary extends Component<Props, State> {
  override state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('[PanelErrorBoundary]', error, info.componentStack);
  }

  private readonly retry = () => this.setState({ failed: false });

  override render() {
    return this.state.failed ? <PanelCrashNotice onRetry={this.retry} /> : this.props.children;
  }
}
