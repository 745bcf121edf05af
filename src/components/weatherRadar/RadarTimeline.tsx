import { useTranslation } from 'react-i18next';
import { useWeatherRadarStore } from '../../hooks/weatherRadar/useWeatherRadarStore';

/** Indices that carry a tick label: the first, the last and every multiple of max(1, ⌊n/4⌋). */
export function timelineTicks(count: number): number[] {
  if (count <= 0) return [];
  const step = Math.max(1, Math.floor(count / 4));
  const ticks = new Set<number>([0, count - 1]);
  for (let i = step; i < count; i += step) ticks.add(i);
  return [...ticks].sort((a, b) => a - b);
}

export function formatFrameTime(time: number | undefined, locale: string): string {
  if (time === undefined || !Number.isFinite(time)) return '--:--';
  return new Intl.DateTimeFormat(locale, { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' }).format(new Date(time * 1000));
}

export function RadarTimeline() {
  const { t, i18n } = useTranslation();
  const frames = useWeatherRadarStore((s) => s.radarFrames);
  const index = useWeatherRadarStore((s) => s.radarFrameIndex);
  const playing = useWeatherRadarStore((s) => s.playing);
  const disabled = frames.length < 2;
  const locale = i18n.language || 'en-US';
  const store = useWeatherRadarStore.getState;
  return (
    <div className="ts-wx-timeline">
      <div className="ts-wx-timeline__head">
        <span>{t('weatherRadar.layersMeta.radar')}</span>
        <time data-testid="wx-frame-time">{formatFrameTime(frames[index]?.time, locale)}</time>
      </div>
      <div className="ts-wx-timeline__row">
        <button
          type="button"
          className="ts-wx-button"
          disabled={disabled}
          aria-label={t(playing ? 'weatherRadar.pauseRadar' : 'weatherRadar.playRadar')}
          onClick={() => store().setPlaying(!playing)}
        >
          {playing ? '❚❚' : '▶'}
        </button>
        <input
          type="range"
          min={0}
          max={Math.max(0, frames.length - 1)}
          step={1}
          value={index}
          disabled={disabled}
          aria-label={t('weatherRadar.frameSlider')}
          onChange={(e) => {
            store().setPlaying(false);
            store().setRadarFrameIndex(Number(e.target.value));
          }}
        />
      </div>
      <div className="ts-wx-timeline__ticks" aria-hidden="true">
        {timelineTicks(frames.length).map((i) => (
          <span key={i} style={{ left: `${frames.length > 1 ? (i / (frames.length - 1)) * 100 : 0}%` }}>
            {formatFrameTime(frames[i]?.time, locale)}
          </span>
        ))}
      </div>
    </div>
  );
}
