import { cleanup, render, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { i18n } from '../../../i18n';
import { backendClient } from '../../../services/api/core/http';
import { createFakeTransport, envelope } from '../../../services/api/testing/fakeTransport';
import { resetWeatherCache } from '../../../services/airport/airportWeatherService';
import type { AirportDetailEntry } from '../../../store/airportPanelStore';
import { AirportRunwayPage } from './AirportRunwayPage';

beforeAll(() => i18n.changeLanguage('en-US'));
afterEach(cleanup);

// A field with one paired runway and two helipads, as the navigation data lists them.
const entry = {
  runways: [
    { runway_identifier: 'RW04', runway_magnetic_bearing: 41, runway_length: 6562, runway_width: 148 },
    { runway_identifier: 'H1', runway_magnetic_bearing: 0, runway_length: 66, runway_width: 66, landing_threshold_elevation: 20 },
    { runway_identifier: 'RW22', runway_magnetic_bearing: 221 },
    { runway_identifier: 'H2' },
  ],
  sectionLoading: { runway: false },
} as unknown as AirportDetailEntry;

describe('runway page', () => {
  it('shows each helipad as a card of its own with its data, never an empty "single-" group', () => {
    const { container } = render(<AirportRunwayPage entry={entry} />);
    expect(container.textContent).not.toContain('single-');
    const cards = screen.getAllByRole('article');
    expect(cards.map((card) => card.getAttribute('aria-label'))).toEqual(['RW04 / RW22', 'H1', 'H2']);
    const h1 = within(cards[1]);
    // 66 ft long and wide, threshold at 20 ft.
    expect(h1.getAllByText('20 m')).toHaveLength(2);
    expect(h1.getByText('6 m')).toBeTruthy();
    expect(within(cards[2]).getAllByText('N/A').length).toBeGreaterThan(0);
  });
});

describe('runway wind on the runway page', () => {
  let metar: Record<string, unknown>;
  beforeEach(() => {
    resetWeatherCache();
    backendClient.defaults.adapter = createFakeTransport((request) => ({
      status: 200,
      body: envelope(0, 'ok', request.url === '/weather/metar' ? [metar] : []),
    })).adapter;
  });

  const runways = [
    { runway_identifier: 'RW16L', runway_true_bearing: 163, runway_magnetic_bearing: 168 },
    { runway_identifier: 'RW34R', runway_true_bearing: 343, runway_magnetic_bearing: 348 },
    { runway_identifier: 'RW17L', runway_true_bearing: 163, runway_magnetic_bearing: 168 },
    { runway_identifier: 'RW35R', runway_true_bearing: 343, runway_magnetic_bearing: 348 },
    { runway_identifier: 'RW15', runway_true_bearing: 120, runway_magnetic_bearing: 125 },
    { runway_identifier: 'RW33', runway_true_bearing: 300, runway_magnetic_bearing: 305 },
  ];
  const withWind = {
    airport: { airport_identifier: 'ZSPD' },
    runways,
    sectionLoading: { runway: false },
  } as unknown as AirportDetailEntry;
  const windRow = (id: string) => document.querySelector(`[data-runway="${id}"]`);

  it('gives every end its wind line and marks the ends facing the wind as favoured', async () => {
    metar = { icaoId: 'ZSPD', wdir: 340, wspd: 18 };
    render(<AirportRunwayPage entry={withWind} />);
    await screen.findByText(/^Wind is from 340° \(N\) at 18 kt\./);
    expect(screen.getByText(/^Prefer runway RW34R for takeoff and landing \(headwind 18\.0 kt/)).toBeTruthy();
    const favoured = runways.filter((r) => windRow(r.runway_identifier)?.textContent?.includes('Favoured')).map((r) => r.runway_identifier);
    expect(favoured).toEqual(['RW34R', 'RW35R']);
    expect(windRow('RW34R')?.textContent).toBe('RW34RFavoured↓ 18.0 kt⇄ 0.9 kt from leftHeadwind');
    expect(windRow('RW16L')?.textContent).toBe('RW16L↑ 18.0 kt⇄ 0.9 kt from rightTailwind');
  });

  it.each([
    ['variable', { icaoId: 'ZSPD', wdir: 'VRB', wspd: 4 }, 'Wind direction is variable at 4 kt.'],
    ['calm', { icaoId: 'ZSPD', wdir: 0, wspd: 0 }, 'Wind is calm; no runway is favoured by the wind.'],
  ])('shows no figures and no favoured end in %s wind', async (_, reply, summary) => {
    metar = reply;
    render(<AirportRunwayPage entry={withWind} />);
    await screen.findByText(summary);
    expect(document.querySelectorAll('.ts-runway-card-wind')).toHaveLength(0);
    expect(screen.queryByText('Favoured')).toBeNull();
  });
});
