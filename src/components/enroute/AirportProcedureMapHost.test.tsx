import { act, cleanup, render } from '@testing-library/react';
import type { FeatureCollection } from 'geojson';
import type { Map as MapLibreMap } from 'maplibre-gl';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AirportProcedures } from '../../services/airport/normalizeAirportProcedures';
import type { BuildProcedure, LegTrajectory } from '../../services/airport/procedureGeometry';
import { runwayFixture } from '../../services/airport/testing/procedureFixtures';
import type { AirportRecord } from '../../services/api/services/info';
import { defaultAirportDetailEntry, useAirportPanelStore } from '../../store/airportPanelStore';
import { useAirportProcedureOverlayStore } from '../../store/airportProcedureOverlayStore';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import { FakeMap } from '../../utils/map/testing/fakeMap';
import {
  AirportProcedureMapHost,
  PROCEDURE_DIM_LAYER_ID,
  PROCEDURE_LINE_SOLID_LAYER_ID,
  PROCEDURE_SOURCE_ID,
} from './AirportProcedureMapHost';

/** The fake map plus what the host uses beyond the style: camera fits, cursor and hit tests. */
class ProcedureMap extends FakeMap {
  fits: unknown[][] = [];
  canvas = { style: { cursor: '' } };
  hits: { properties: Record<string, unknown> }[] = [];
  fitBounds(...args: unknown[]) {
    this.fits.push(args);
  }
  getCanvas() {
    return this.canvas;
  }
  queryRenderedFeatures() {
    return this.hits;
  }
  emit(event: string, payload: unknown = { point: { x: 0, y: 0 } }) {
    for (const l of this.listeners.filter((x) => x.event === event && !x.layerId)) (l.handler as (e: unknown) => void)(payload);
  }
  data(): FeatureCollection | undefined {
    return this.sources.get(PROCEDURE_SOURCE_ID)?.data as FeatureCollection | undefined;
  }
}

/** Builds held until the test lets them finish, in any order. */
function heldBuilder() {
  const pending: { procedure: string; finish: () => void }[] = [];
  const build: BuildProcedure = (records) =>
    new Promise<LegTrajectory[]>((resolve) => {
      const at = records.length;
      pending.push({
        procedure: String(records[0]?.procedureIdentifier ?? ''),
        finish: () => resolve([{ points: [{ lat: 31, lon: 121 + at * 0.01 }, { lat: 31.1, lon: 121.1 }], endPoint: { lat: 31.1, lon: 121.1 }, isDashed: false, terminationCode: 'TF' }]),
      });
    });
  return { build, pending };
}

const instantBuilder: BuildProcedure = async (records) => [
  { points: [{ lat: 31, lon: 121 + records.length * 0.01 }, { lat: 31.1, lon: 121.1 }], endPoint: { lat: 31.1, lon: 121.1 }, isDashed: false, terminationCode: 'TF' },
];

let map: ProcedureMap;

function loadProcedures(procedures: AirportProcedures): void {
  const entry = { ...defaultAirportDetailEntry({ airport_identifier: 'ZSPD' } as AirportRecord), procedures, proceduresLoaded: true };
  useAirportPanelStore.setState({ detailCache: { ZSPD: entry } });
}

const drawnIds = () => [...new Set(map.data()?.features.map((f) => f.properties?.procedureId))];

beforeEach(() => {
  map = new ProcedureMap(['basemap-water']);
  useEnrouteMapStore.setState({ map: map.asMap() as MapLibreMap, mapStyleLoaded: true });
  useAirportProcedureOverlayStore.getState().reset();
  loadProcedures({ airport_icao: 'ZSPD', runways: { RW16L: runwayFixture() } });
  useAirportProcedureOverlayStore.setState({ active: true, airportIcao: 'ZSPD', kind: 'SID', runwayKey: null });
});
afterEach(() => {
  cleanup();
  useEnrouteMapStore.setState({ map: null, mapStyleLoaded: false });
});

describe('procedure overlay host', () => {
  it('draws the first runway’s procedures over a dimmed map and fits once per key', async () => {
    render(<AirportProcedureMapHost build={instantBuilder} />);
    await vi.waitFor(() => expect(drawnIds().length).toBeGreaterThan(0));
    expect(drawnIds()).toEqual(['SID:RW16L:ABC1A:ABC', 'SID:RW16L:DEF1A:DEF', 'SID:RW16L:DEF1A:GHI', 'SID:RW16L:JKL1A', 'SID:RW16L:JKL2A']);
    const order = map.layers.map((l) => l.id);
    expect(order.indexOf(PROCEDURE_DIM_LAYER_ID)).toBeLessThan(order.indexOf(PROCEDURE_LINE_SOLID_LAYER_ID));
    expect(map.fits).toHaveLength(1);
    expect(map.fits[0][1]).toMatchObject({ duration: 650, maxZoom: 12, padding: { top: 100, right: 100, bottom: 100 } });

    // A selection restyles without building again or moving the camera.
    const setDataCalls = () => map.calls.filter((c) => c === `setData ${PROCEDURE_SOURCE_ID}`).length;
    const drawnOnce = setDataCalls();
    await act(async () => useAirportProcedureOverlayStore.getState().setSelectedProcedureId('SID:RW16L:JKL1A'));
    await vi.waitFor(() => expect(setDataCalls()).toBe(drawnOnce + 1));
    const faded = map.data()!.features.filter((f) => f.properties?.lineOpacity === 0.06);
    expect(faded).toHaveLength(4);
    expect(map.fits).toHaveLength(1);

    await act(async () => useAirportProcedureOverlayStore.getState().setKind('STAR'));
    await vi.waitFor(() => expect(drawnIds()).toEqual(['STAR:RW16L:MNO1A:MNO', 'STAR:RW16L:MNO1A', 'STAR:RW16L:PQR1A']));
    expect(map.fits).toHaveLength(2);
    // The layers and the dimming stayed while the new kind was built.
    expect(map.calls.filter((c) => c === `addSource ${PROCEDURE_SOURCE_ID}`)).toHaveLength(1);

    await act(async () => useAirportProcedureOverlayStore.getState().reset());
    expect(map.getSource(PROCEDURE_SOURCE_ID)).toBeUndefined();
    expect(map.getLayer(PROCEDURE_DIM_LAYER_ID)).toBeUndefined();
    expect(map.canvas.style.cursor).toBe('');
  });

  it('computes each runway and kind once; a selection never asks the module again', async () => {
    const calls = vi.fn(instantBuilder);
    render(<AirportProcedureMapHost build={calls} />);
    await vi.waitFor(() => expect(drawnIds().length).toBeGreaterThan(0));
    const first = calls.mock.calls.length;
    await act(async () => useAirportProcedureOverlayStore.getState().setSelectedProcedureId('SID:RW16L:ABC1A:ABC'));
    await act(async () => useAirportProcedureOverlayStore.getState().setKind('APP'));
    await vi.waitFor(() => expect(drawnIds()[0]).toMatch(/^APP:/));
    const withApproaches = calls.mock.calls.length;
    await act(async () => useAirportProcedureOverlayStore.getState().setKind('SID'));
    await vi.waitFor(() => expect(drawnIds()[0]).toMatch(/^SID:/));
    expect(calls.mock.calls.length).toBe(withApproaches);
    expect(withApproaches).toBeGreaterThan(first);
  });

  it('drops a late build of older data under the same key', async () => {
    const { build, pending } = heldBuilder();
    render(<AirportProcedureMapHost build={build} />);
    await vi.waitFor(() => expect(pending.length).toBeGreaterThan(0));
    // The procedures are reloaded while the first build runs: same airport, runway and kind.
    const reloaded = { airport_icao: 'ZSPD', runways: { RW16L: { ...runwayFixture(), sids: [runwayFixture().sids![2]] } } };
    await act(async () => loadProcedures(reloaded));
    await vi.waitFor(() => expect(pending.some((p) => p.procedure === 'JKL1A' && pending.indexOf(p) > 0)).toBe(true));
    const newer = pending.findLast((p) => p.procedure === 'JKL1A')!;
    await act(async () => newer.finish());
    await vi.waitFor(() => expect(drawnIds()).toEqual(['SID:RW16L:JKL1A']));
    // The older build now finishes its procedures one by one; none of it may show.
    for (let i = 0; i < 8; i++) {
      const older = pending.find((p) => p !== newer);
      if (!older) break;
      pending.splice(pending.indexOf(older), 1);
      await act(async () => older.finish());
    }
    expect(drawnIds()).toEqual(['SID:RW16L:JKL1A']);
  });

  it('clears the dimming when no procedure of the kind can be drawn', async () => {
    render(<AirportProcedureMapHost build={() => Promise.reject(new Error('RF/AF 航段缺少前序定位点'))} />);
    await vi.waitFor(() => expect(map.calls).toContain(`removeSource ${PROCEDURE_SOURCE_ID}`));
    expect(map.getLayer(PROCEDURE_DIM_LAYER_ID)).toBeUndefined();
    expect(map.data()).toBeUndefined();
  });

  it('selects a procedure by clicking its line and clears it with a second click', async () => {
    render(<AirportProcedureMapHost build={instantBuilder} />);
    await vi.waitFor(() => expect(drawnIds().length).toBeGreaterThan(0));
    map.hits = [{ properties: { procedureId: 'SID:RW16L:DEF1A:GHI' } }];
    map.emit('mousemove');
    expect(map.canvas.style.cursor).toBe('pointer');
    await act(async () => map.emit('click'));
    expect(useAirportProcedureOverlayStore.getState().selectedProcedureId).toBe('SID:RW16L:DEF1A:GHI');
    await act(async () => map.emit('click'));
    expect(useAirportProcedureOverlayStore.getState().selectedProcedureId).toBeNull();
    map.hits = [];
    map.emit('mousemove');
    expect(map.canvas.style.cursor).toBe('');
  });
});
