import type { ReactElement } from 'react';
import { useTranslation } from 'react-i18next';
import { NavTooltip } from '../shell/NavTooltip';
import { ToolbarIcons, MapLayerIcon } from './chartIcons';
import type { FitMode } from './chartViewTransform';
import type { SketchTool } from './sketchLayerUtils';

export interface ImageToolbarProps {
  onZoomIn: () => void;
  onZoomOut: () => void;
  onRotate: () => void;
  onFit: (mode: FitMode) => void;
  onReset: () => void;
  /** Shown for georeferenced charts. */
  mapPreview: { onMap: boolean; toggle: () => void } | null;
  tool: SketchTool;
  onTool: (tool: SketchTool) => void;
  settingsOpen: boolean;
  onToggleSettings: () => void;
  canUndo: boolean;
  onUndo: () => void;
  onClear: () => void;
}

function ToolButton({ label, onClick, pressed, disabled, children }: { label: string; onClick: () => void; pressed?: boolean; disabled?: boolean; children: ReactElement }) {
  return (
    <NavTooltip label={label} placement="left">
      <button type="button" className="ts-chart-icon-button" aria-label={label} aria-pressed={pressed} disabled={disabled} onClick={onClick}>
        {children}
      </button>
    </NavTooltip>
  );
}

/** The viewer's vertical tool strip: view controls, map preview, then the drawing tools. */
export function ImageToolbar(props: ImageToolbarProps) {
  const { t } = useTranslation();
  const { tool } = props;
  return (
    <div className="ts-chart-toolbar" role="toolbar" aria-orientation="vertical" aria-label={t('chartViewer.toolbar.label')}>
      <ToolButton label={t('chartViewer.toolbar.zoomIn')} onClick={props.onZoomIn}>
        {ToolbarIcons.zoomIn}
      </ToolButton>
      <ToolButton label={t('chartViewer.toolbar.zoomOut')} onClick={props.onZoomOut}>
        {ToolbarIcons.zoomOut}
      </ToolButton>
      <ToolButton label={t('chartViewer.toolbar.rotate')} onClick={props.onRotate}>
        {ToolbarIcons.rotate}
      </ToolButton>
      <ToolButton label={t('chartViewer.toolbar.fitWidth')} onClick={() => props.onFit('fitWidth')}>
        {ToolbarIcons.fitWidth}
      </ToolButton>
      <ToolButton label={t('chartViewer.toolbar.fitHeight')} onClick={() => props.onFit('fitHeight')}>
        {ToolbarIcons.fitHeight}
      </ToolButton>
      <ToolButton label={t('chartViewer.toolbar.contain')} onClick={() => props.onFit('contain')}>
        {ToolbarIcons.contain}
      </ToolButton>
      <ToolButton label={t('chartViewer.toolbar.cover')} onClick={() => props.onFit('cover')}>
        {ToolbarIcons.cover}
      </ToolButton>
      <ToolButton label={t('chartViewer.toolbar.reset')} onClick={props.onReset}>
        {ToolbarIcons.reset}
      </ToolButton>
      {props.mapPreview ? (
        <ToolButton label={t('airports.charts.previewOnMap')} pressed={props.mapPreview.onMap} onClick={props.mapPreview.toggle}>
          <MapLayerIcon />
        </ToolButton>
      ) : null}
      <hr />
      <ToolButton
        label={tool === 'draw' ? t('chartViewer.toolbar.drawOff') : t('chartViewer.toolbar.draw')}
        pressed={tool === 'draw'}
        onClick={() => props.onTool(tool === 'draw' ? 'none' : 'draw')}
      >
        {ToolbarIcons.draw}
      </ToolButton>
      <ToolButton
        label={tool === 'erase' ? t('chartViewer.toolbar.eraseOff') : t('chartViewer.toolbar.erase')}
        pressed={tool === 'erase'}
        onClick={() => props.onTool(tool === 'erase' ? 'none' : 'erase')}
      >
        {ToolbarIcons.erase}
      </ToolButton>
      <ToolButton
        label={tool === 'erase' ? t('chartViewer.toolbar.eraseSettings') : t('chartViewer.toolbar.settings')}
        pressed={props.settingsOpen}
        onClick={props.onToggleSettings}
      >
        {ToolbarIcons.settings}
      </ToolButton>
      <ToolButton label={t('chartViewer.toolbar.undo')} disabled={!props.canUndo} onClick={props.onUndo}>
        {ToolbarIcons.undo}
      </ToolButton>
      <ToolButton label={t('chartViewer.toolbar.clear')} onClick={props.onClear}>
        {ToolbarIcons.clear}
      </ToolButton>
    </div>
  );
}
