import { beforeEach, describe, expect, it } from 'vitest';
import { useWeatherRadarStore } from './useWeatherRadarStore';

const initial = useWeatherRadarStore.getState();
const frames = (...times: number[]) => times.map((time) => ({ time, path: `/f/${time}` }));

beforeEach(() => useWeatherRadarStore.setState(initial, true));

describe('weather store rules', () => {
  it.each([
    ['deselecting the last layer leaves radar', () => useWeatherRadarStore.getState().toggleLayer('radar'), ['radar']],
    ['duplicates and unknown ids are dropped', () => useWeatherRadarStore.getState().setSelectedLayers(['radar', 'radar', 'bogus', 'wind']), ['radar', 'wind']],
    ['an empty selection becomes radar', () => useWeatherRadarStore.getState().setSelectedLayers([]), ['radar']],
    [
      'layers keep the order they were picked in',
      () => {
        useWeatherRadarStore.getState().toggleLayer('pressure');
        useWeatherRadarStore.getState().toggleLayer('temperature');
      },
      ['radar', 'pressure', 'temperature'],
    ],
  ])('%s', (_name, act, expected) => {
    act();
    expect(useWeatherRadarStore.getState().selectedLayers).toEqual(expected);
  });

  it('clamps frame indices and opacities', () => {
    const s = useWeatherRadarStore.getState();
    s.setRadarFrames('h', frames(1, 2, 3), 99);
    expect(useWeatherRadarStore.getState().radarFrameIndex).toBe(2);
    s.setRadarFrameIndex(-4);
    expect(useWeatherRadarStore.getState().radarFrameIndex).toBe(0);
    s.setRadarFrames('h', [], 5);
    expect(useWeatherRadarStore.getState().radarFrameIndex).toBe(0);
    s.setRadarOpacity(1.4);
    s.setDetailOpacity(-0.2);
    expect(useWeatherRadarStore.getState()).toMatchObject({ radarOpacity: 1, detailOpacity: 0 });
  });

  it('turning the tool off stops playback; turning it on re-normalises the selection', () => {
    useWeatherRadarStore.setState({ enabled: true, playing: true, selectedLayers: ['wind', 'wind'] as never });
    useWeatherRadarStore.getState().toggleEnabled();
    expect(useWeatherRadarStore.getState()).toMatchObject({ enabled: false, playing: false });
    useWeatherRadarStore.getState().toggleEnabled();
    expect(useWeatherRadarStore.getState().selectedLayers).toEqual(['wind']);
  });

  it('switching AIRMET/SIGMET off forgets the areas', () => {
    useWeatherRadarStore.setState({ airsigmetEnabled: true, airsigmetFeatures: [{ seriesId: '1' }] });
    useWeatherRadarStore.getState().setAirsigmetEnabled(false);
    expect(useWeatherRadarStore.getState().airsigmetFeatures).toEqual([]);
  });
});
