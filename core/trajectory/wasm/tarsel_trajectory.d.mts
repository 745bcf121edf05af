// Types of the generated tarsel_trajectory module.
export interface TarselTrajectoryAnswer {
  /**
   * `{"ok":[{"points":n,"terminationCode":...,"isDashed":...,"allowSmoothing"?:...}]}`
   * or `{"error":"..."}`.
   */
  header: string;
  /** Leg after leg: its n points then its end point, each as lat, lon, altitude (NaN when unknown). */
  coordinates: Float64Array;
}

export interface TarselTrajectoryModule {
  /** Records and options as JSON text. */
  buildProcedure(recordsJson: string, optionsJson: string): TarselTrajectoryAnswer;
}

export interface TarselTrajectoryOptions {
  /** Where the .wasm file is, given its bare name. */
  locateFile?: (path: string, scriptDirectory: string) => string;
  /** The .wasm bytes, when they are already at hand (Node, tests). */
  wasmBinary?: ArrayBuffer | Uint8Array;
}

export default function createTarselTrajectory(options?: TarselTrajectoryOptions): Promise<TarselTrajectoryModule>;
