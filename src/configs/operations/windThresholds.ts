/** Limits the runway wind figures are judged by (knots, degrees). */
export interface RunwayWindThresholds {
  /** Crosswind worth a caution. */
  caution: number;
  /** Crosswind above the advisory value. */
  danger: number;
  /** Tailwind on a runway that should be avoided. */
  tailwindAvoid: number;
  /** Runways within this many degrees of the favoured one count as its parallels. */
  parallelRecommendBearingDeg: number;
}

export const RUNWAY_WIND_THRESHOLDS: Readonly<RunwayWindThresholds> = Object.freeze({
  caution: 8,
  danger: 15,
  tailwindAvoid: 5,
  parallelRecommendBearingDeg: 20,
});

/** Headwind steps for display. */
export const HEADWIND_DISPLAY_THRESHOLDS = Object.freeze({
  light: 5,
  moderate: 15,
  strong: 20,
  caution: 25,
});
