import { useTranslation } from 'react-i18next';
import { BRUSH_COLORS, BRUSH_SIZE_RANGE, ERASER_SIZE_RANGE, type AnnotationSnapshot, type BrushType } from './sketchLayerUtils';

type BrushFields = Pick<AnnotationSnapshot, 'brushColor' | 'brushSize' | 'brushType' | 'eraserSize'>;

interface BrushSettingsProps {
  erase: boolean;
  value: BrushFields;
  onChange: (value: Partial<BrushFields>) => void;
  /** While a size slider is dragged the cursor preview sits in the middle of the chart. */
  onSizeDrag: (dragging: boolean) => void;
}

const BRUSH_TYPES: Array<{ type: BrushType; key: string }> = [
  { type: 'pen', key: 'chartViewer.toolbar.pen' },
  { type: 'marker', key: 'chartViewer.toolbar.marker' },
  { type: 'calligraphy', key: 'chartViewer.toolbar.calligraphy' },
];

/** Colour, thickness and kind of the brush, or the eraser's size. */
export function BrushSettings({ erase, value, onChange, onSizeDrag }: BrushSettingsProps) {
  const { t } = useTranslation();
  const sizeSlider = (label: string, range: readonly [number, number], current: number, field: 'brushSize' | 'eraserSize') => (
    <label>
      {label} {current}
      <input
        type="range"
        min={range[0]}
        max={range[1]}
        value={current}
        onPointerDown={() => onSizeDrag(true)}
        onPointerUp={() => onSizeDrag(false)}
        onBlur={() => onSizeDrag(false)}
        onChange={(event) => onChange({ [field]: Number(event.target.value) })}
      />
    </label>
  );
  if (erase) {
    return (
      <div className="ts-chart-brush-panel" role="group" aria-label={t('chartViewer.toolbar.eraseSettings')}>
        {sizeSlider(t('chartViewer.toolbar.eraserSize'), ERASER_SIZE_RANGE, value.eraserSize, 'eraserSize')}
      </div>
    );
  }
  return (
    <div className="ts-chart-brush-panel" role="group" aria-label={t('chartViewer.toolbar.settings')}>
      <fieldset>
        <legend>{t('chartViewer.toolbar.color')}</legend>
        {BRUSH_COLORS.map((color) => (
          <button
            key={color}
            type="button"
            className="ts-chart-swatch"
            style={{ background: color }}
            aria-label={color}
            aria-pressed={value.brushColor === color}
            onClick={() => onChange({ brushColor: color })}
          />
        ))}
        <label>
          <span className="ts-visually-hidden">{t('chartViewer.toolbar.customColor')}</span>
          <input
            type="color"
            title={t('chartViewer.toolbar.customColor')}
            value={value.brushColor}
            onChange={(event) => onChange({ brushColor: event.target.value })}
          />
        </label>
      </fieldset>
      {sizeSlider(t('chartViewer.toolbar.brushSize'), BRUSH_SIZE_RANGE, value.brushSize, 'brushSize')}
      <fieldset>
        <legend>{t('chartViewer.toolbar.brushType')}</legend>
        {BRUSH_TYPES.map(({ type, key }) => (
          <button
            key={type}
            type="button"
            className="ts-airport-chip-button"
            aria-pressed={value.brushType === type}
            onClick={() => onChange({ brushType: type })}
          >
            {t(key)}
          </button>
        ))}
      </fieldset>
    </div>
  );
}
