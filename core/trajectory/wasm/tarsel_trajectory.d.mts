// Types of the generated tarsel_trajectory module.
export interface TarselTrajectoryModule {
  /** Records and options as JSON text; answers `{"ok":[...]}` or `{"error":"..."}`. */
  buildProcedureJson(recordsJson: string, optionsJson: string): string;
}

export interface TarselTrajectoryOptions {
  /** Where the .wasm file is, given its bare name. */
  locateFile?: (path: string, scriptDirectory: string) => string;
  /** The .wasm bytes, when they are already at hand (Node, tests). */
  wasmBinary?: ArrayBuffer | Uint8Array;
}

export default function createTarselTrajectory(options?: TarselTrajectoryOptions): Promise<TarselTrajectoryModule>;
