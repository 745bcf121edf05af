import { cleanup, render, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { i18n } from '../../../i18n';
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
