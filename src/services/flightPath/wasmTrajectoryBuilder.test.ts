// @vitest-environment node
import { beforeEach, describe, expect, it, vi } from 'vitest';

const { loadTarselTrajectory } = vi.hoisted(() => ({ loadTarselTrajectory: vi.fn() }));
vi.mock('../../utils/wasm/tarsel-trajectory', () => ({ loadTarselTrajectory }));

// Each case starts from a page that has not loaded the module yet.
async function freshBuilder() {
  vi.resetModules();
  return (await import('./wasmTrajectoryBuilder')).wasmTrajectoryBuilder;
}

describe('wasmTrajectoryBuilder', () => {
  beforeEach(() => loadTarselTrajectory.mockReset());

  it('loads the module once for concurrent first callers, again only after a failed load, and defaults the options', async () => {
    const wasmTrajectoryBuilder = await freshBuilder();
    loadTarselTrajectory.mockRejectedValueOnce(new Error('offline'));
    await expect(wasmTrajectoryBuilder.buildProcedure([])).rejects.toThrow('offline');

    const buildProcedure = vi.fn().mockReturnValue([]);
    let resolveLoad: (m: unknown) => void = () => {};
    loadTarselTrajectory.mockReturnValueOnce(new Promise((resolve) => (resolveLoad = resolve)));
    const first = wasmTrajectoryBuilder.buildProcedure([]);
    const second = wasmTrajectoryBuilder.buildProcedure([], { procedureKind: 'IAP', selectedTransitionIdentifiers: ['ABC'] });
    resolveLoad({ buildProcedure });
    await Promise.all([first, second]);
    await wasmTrajectoryBuilder.buildProcedure([]);

    expect(loadTarselTrajectory).toHaveBeenCalledTimes(2);
    expect(buildProcedure.mock.calls.map((call) => call[1])).toEqual([
      { procedureKind: 'SID', selectedTransitionIdentifiers: [] },
      { procedureKind: 'IAP', selectedTransitionIdentifiers: ['ABC'] },
      { procedureKind: 'SID', selectedTransitionIdentifiers: [] },
    ]);
  });

  it('rejects with the module error unchanged', async () => {
    const wasmTrajectoryBuilder = await freshBuilder();
    loadTarselTrajectory.mockResolvedValueOnce({
      buildProcedure: () => {
        throw new Error('RF/AF 航段缺少前序定位点');
      },
    });
    await expect(wasmTrajectoryBuilder.buildProcedure([{ pathTermination: 'RF' }])).rejects.toThrowError(
      new Error('RF/AF 航段缺少前序定位点'),
    );
  });
});
