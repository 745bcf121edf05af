import { act, cleanup, render, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../../i18n';
import { backendClient } from '../../../services/api/core/http';
import { createFakeTransport, envelope, type FakeReply } from '../../../services/api/testing/fakeTransport';
import { resetWeatherCache } from '../../../services/airport/airportWeatherService';
import { SKELETON_HOLD_MS, WeatherTabPage } from './WeatherTabPage';

const METAR = {
  icaoId: 'ZSPD',
  name: 'Shanghai Pudong',
  obsTime: 1_700_000_000,
  temp: 12,
  dewp: null,
  wdir: 'VRB',
  wspd: 3,
  visib: '0800',
  altim: 1021,
  cover: 'BKN',
  fltCat: 'IFR',
  rawOb: 'METAR ZSPD 142213Z VRB03KT 0800 BR BKN004 12/// Q1021',
};
const TAF = {
  icaoId: 'ZSPD',
  name: 'Shanghai Pudong',
  issueTime: '2023-11-14 21:00 UTC',
  validTimeFrom: 1_700_000_000,
  validTimeTo: 1_700_100_000,
  rawTAF: 'TAF ZSPD 142100Z 1421/1524 34018KT 9999 TEMPO 1506/1510 TSRA',
  fcsts: [
    { timeFrom: 1_700_000_000, timeTo: 1_700_050_000, wdir: 340, wspd: 18, visib: '9999' },
    { timeFrom: 1_700_050_000, timeTo: 1_700_060_000, fcstChange: 'TEMPO', wxString: 'TSRA' },
  ],
};

let replies: { metar: unknown; taf: unknown };
beforeAll(() => i18n.changeLanguage('en-US'));
beforeEach(() => {
  resetWeatherCache();
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  replies = { metar: [METAR], taf: [TAF] };
  backendClient.defaults.adapter = createFakeTransport(
    (request): FakeReply => ({ status: 200, body: envelope(0, 'ok', request.url === '/weather/metar' ? replies.metar : replies.taf) }),
  ).adapter;
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

async function openTab() {
  const view = render(<WeatherTabPage icao="ZSPD" />);
  expect(screen.getByRole('status')).toBeTruthy();
  // The hold timer starts once the first load has ended.
  await act(async () => {
    await vi.waitFor(() => expect(vi.getTimerCount()).toBeGreaterThan(0));
    vi.advanceTimersByTime(SKELETON_HOLD_MS);
  });
  return view;
}

describe('weather tab', () => {
  it('shows the METAR card and the TAF timeline after the first load, and no skeleton when opened again', async () => {
    const view = await openTab();
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.getByRole('heading').textContent).toBe('METAR · TAF');
    const metar = within(screen.getByRole('region', { name: 'METAR' }));
    expect(metar.getByText('IFR · IFR conditions')).toBeTruthy();
    expect(metar.getByText('Observation 2023-11-14 22:13 UTC · Shanghai Pudong')).toBeTruthy();
    const values = [...document.querySelectorAll('.ts-weather-field dd')].map((dd) => dd.textContent);
    expect(values).toEqual(['12 °C', '—', 'VRB', '3 kt', '800 m', '1021 hPa']);
    expect(metar.getByText('Cloud cover BKN')).toBeTruthy();
    expect(metar.getByText(METAR.rawOb)).toBeTruthy();

    const taf = within(screen.getByRole('region', { name: 'TAF' }));
    const periods = taf.getAllByRole('listitem');
    expect(periods).toHaveLength(2);
    expect(periods[0].textContent).toContain('340° / 18 kt · ≥10 km');
    expect(within(periods[1]).getByText('TEMPO')).toBeTruthy();
    expect(periods[1].textContent).toContain('— / — · — · TSRA');
    expect(document.body.textContent).not.toMatch(/undefined|NaN/);

    view.unmount();
    render(<WeatherTabPage icao="ZSPD" />);
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.getByRole('region', { name: 'METAR' })).toBeTruthy();
  });

  it('says there is no weather when the airport has none', async () => {
    replies = { metar: [], taf: [] };
    await openTab();
    expect(screen.getByText('No weather data for this airport')).toBeTruthy();
    expect(screen.getByText('ZSPD')).toBeTruthy();
  });
});
