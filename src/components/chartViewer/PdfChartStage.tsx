import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { downloadChartFile } from '../../services/charts/chartAssetDownload';
import { useObjectUrl } from './useObjectUrl';

/** A blob, a relative address or one of the page's own origin is shown as it is; others are fetched first. */
export function pdfNeedsDownload(source: string, pageOrigin = window.location.origin): boolean {
  if (source.startsWith('blob:')) return false;
  try {
    return new URL(source, pageOrigin).origin !== pageOrigin;
  } catch {
    return false;
  }
}

/** A PDF chart in a frame, shown by the web view's own PDF viewer. */
export function PdfChartStage({ source, title, onLoaded }: { source: Blob | string; title: string; onLoaded: () => void }) {
  const { t } = useTranslation();
  const [downloaded, setDownloaded] = useState<Blob | null>(null);
  const [error, setError] = useState('');
  const [loaded, setLoaded] = useState(false);
  const remote = typeof source === 'string' && pdfNeedsDownload(source);
  const blobUrl = useObjectUrl(typeof source === 'string' ? downloaded : source);
  const frameUrl = typeof source === 'string' && !remote ? source : blobUrl;

  useEffect(() => {
    if (typeof source !== 'string' || !remote) return;
    let live = true;
    setDownloaded(null);
    downloadChartFile(source, t('chartViewer.errors.pdfDownload')).then(
      (blob) => live && setDownloaded(blob),
      (e: unknown) => live && setError(e instanceof Error ? e.message : t('chartViewer.errors.pdfDownload')),
    );
    return () => {
      live = false;
    };
  }, [source, remote, t]);

  useEffect(() => setLoaded(false), [frameUrl]);

  if (error) {
    return (
      <p className="ts-chart-viewer-status is-error" role="alert">
        {error}
      </p>
    );
  }
  return (
    <div className="ts-chart-pdf ts-chart-night">
      {frameUrl ? (
        <iframe
          src={frameUrl}
          title="PDF Viewer"
          aria-label={title}
          onLoad={() => {
            setLoaded(true);
            onLoaded();
          }}
          onError={() => setError(t('chartViewer.errors.pdfLoad'))}
        />
      ) : null}
      {!loaded ? (
        <div className="ts-chart-pdf-cover" role="status">
          {t('chartViewer.errors.pdfLoading')}
        </div>
      ) : null}
    </div>
  );
}
