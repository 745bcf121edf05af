/**
 * The trajectory builder written again in plain TypeScript, for the
 * benchmark only: it is what the page would run without the WebAssembly
 * module. It follows core/trajectory/src step by step and is checked equal
 * to the module on the fixture procedures before any timing.
 */
import type { ArincRecord, GeoPoint, LegTrajectory, ProcedureBuildOptions } from '../../../src/services/flightPath/trajectoryBuilder';

const EARTH_KM = 6371.0;
const NM_PER_KM = 0.5399568;
const EARTH_NM = EARTH_KM * NM_PER_KM;
const CLIMB_FT_PER_NM = 318.0;
const RAD = Math.PI / 180;

const ERROR_ARC = 'RF/AF 航段缺少前序定位点';
const ERROR_INTERCEPT = '拦截航段缺少前序点';
const ERROR_HOLD = 'Hold 缺少基准点';
const ERROR_COURSE = '矢量航段彻底缺少前序点且无参考坐标';

class BuildFailure extends Error {}

interface P {
  lat: number;
  lon: number;
  altitude?: number;
}

function norm360(deg: number): number {
  let r = deg % 360;
  if (r < 0) r += 360;
  return r >= 360 ? 0 : r;
}
function wrap180(deg: number): number {
  const r = norm360(deg);
  return r > 180 ? r - 360 : r;
}
function pt(lat: number, lon: number): P {
  return { lat, lon: wrap180(lon) };
}
function distanceNm(a: P, b: P): number {
  const p1 = a.lat * RAD, p2 = b.lat * RAD;
  const dp = p2 - p1, dl = (b.lon - a.lon) * RAD;
  const sp = Math.sin(dp / 2), sl = Math.sin(dl / 2);
  const h = sp * sp + Math.cos(p1) * Math.cos(p2) * sl * sl;
  const c = 2 * Math.atan2(Math.sqrt(h), Math.sqrt(Math.max(0, 1 - h)));
  return EARTH_KM * c * NM_PER_KM;
}
function bearingDeg(a: P, b: P): number {
  const p1 = a.lat * RAD, p2 = b.lat * RAD, dl = (b.lon - a.lon) * RAD;
  const y = Math.sin(dl) * Math.cos(p2);
  const x = Math.cos(p1) * Math.sin(p2) - Math.sin(p1) * Math.cos(p2) * Math.cos(dl);
  return norm360(Math.atan2(y, x) / RAD);
}
// Points at one distance from one start, for many bearings.
function fan(s: P, distance: number): (bearing: number) => P {
  const delta = distance / EARTH_NM, p1 = s.lat * RAD, l1 = s.lon * RAD;
  const sinP1 = Math.sin(p1), cosP1 = Math.cos(p1), sinD = Math.sin(delta), cosD = Math.cos(delta);
  return (bearing) => {
    const theta = bearing * RAD;
    const sinP2 = sinP1 * cosD + cosP1 * sinD * Math.cos(theta);
    const p2 = Math.asin(Math.min(1, Math.max(-1, sinP2)));
    const y = Math.sin(theta) * sinD * cosP1;
    const x = cosD - sinP1 * sinP2;
    return pt(p2 / RAD, (l1 + Math.atan2(y, x)) / RAD);
  };
}
function destination(s: P, distance: number, bearing: number): P {
  return fan(s, distance)(bearing);
}
function greatCircle(a: P, b: P, step: number): P[] {
  const length = distanceNm(a, b);
  const first = pt(a.lat, a.lon), last = pt(b.lat, b.lon);
  const pieces = Math.ceil(length / step - 1e-9);
  if (pieces <= 1 || length < 1e-9) return [first, last];
  const p1 = a.lat * RAD, l1 = a.lon * RAD, p2 = b.lat * RAD, l2 = b.lon * RAD;
  const x1 = Math.cos(p1) * Math.cos(l1), y1 = Math.cos(p1) * Math.sin(l1), z1 = Math.sin(p1);
  const x2 = Math.cos(p2) * Math.cos(l2), y2 = Math.cos(p2) * Math.sin(l2), z2 = Math.sin(p2);
  const delta = length / EARTH_NM, sd = Math.sin(delta);
  const out: P[] = [first];
  for (let i = 1; i < pieces; i++) {
    const f = i / pieces;
    const wa = Math.sin((1 - f) * delta) / sd, wb = Math.sin(f * delta) / sd;
    const x = wa * x1 + wb * x2, y = wa * y1 + wb * y2, z = wa * z1 + wb * z2;
    out.push(pt(Math.atan2(z, Math.hypot(x, y)) / RAD, Math.atan2(y, x) / RAD));
  }
  out.push(last);
  return out;
}
function arcSteps(sweep: number): number {
  return Math.max(16, Math.ceil(Math.abs(sweep) / 2.5 - 1e-9));
}
function arc(centre: P, radius: number, start: number, sweep: number): P[] {
  const steps = arcSteps(sweep);
  const out: P[] = [];
  const at = fan(centre, radius);
  for (let i = 0; i <= steps; i++) out.push(at(start + (sweep * i) / steps));
  return out;
}
function cross(ox: number, oy: number, ax: number, ay: number, bx: number, by: number): number {
  return (ax - ox) * (by - oy) - (ay - oy) * (bx - ox);
}
function onSegment(px: number, py: number, ax: number, ay: number, bx: number, by: number): boolean {
  const eps = 1e-12;
  if (Math.abs(cross(ax, ay, bx, by, px, py)) >= eps) return false;
  return (
    px >= Math.min(ax, bx) - eps && px <= Math.max(ax, bx) + eps && py >= Math.min(ay, by) - eps && py <= Math.max(ay, by) + eps
  );
}
function nearestCrossing(a: P[], b: P[], origin: P, minDistance = 0.1): P | null {
  const ax = a.map((p) => origin.lon + wrap180(p.lon - origin.lon)), ay = a.map((p) => p.lat);
  const bx = b.map((p) => origin.lon + wrap180(p.lon - origin.lon)), by = b.map((p) => p.lat);
  let best: P | null = null;
  let bestD = Infinity;
  const consider = (x: number, y: number) => {
    const g = pt(y, x);
    const d = distanceNm(origin, g);
    if (d > minDistance && d < bestD) {
      bestD = d;
      best = g;
    }
  };
  for (let i = 0; i + 1 < ax.length; i++) {
    const p1x = ax[i], p1y = ay[i], p2x = ax[i + 1], p2y = ay[i + 1];
    const minX = Math.min(p1x, p2x), maxX = Math.max(p1x, p2x), minY = Math.min(p1y, p2y), maxY = Math.max(p1y, p2y);
    for (let j = 0; j + 1 < bx.length; j++) {
      const q1x = bx[j], q1y = by[j], q2x = bx[j + 1], q2y = by[j + 1];
      if (
        Math.max(q1x, q2x) < minX - 1e-12 || Math.min(q1x, q2x) > maxX + 1e-12 ||
        Math.max(q1y, q2y) < minY - 1e-12 || Math.min(q1y, q2y) > maxY + 1e-12
      ) continue;
      const rx = p2x - p1x, ry = p2y - p1y, sx = q2x - q1x, sy = q2y - q1y;
      const denom = rx * sy - ry * sx;
      if (Math.abs(denom) > 1e-12) {
        const qpx = q1x - p1x, qpy = q1y - p1y;
        const t = (qpx * sy - qpy * sx) / denom;
        const u = (qpx * ry - qpy * rx) / denom;
        if (t >= 0 && t <= 1 && u >= 0 && u <= 1) {
          consider(p1x + t * rx, p1y + t * ry);
          continue;
        }
      }
      if (onSegment(q1x, q1y, p1x, p1y, p2x, p2y)) consider(q1x, q1y);
      if (onSegment(q2x, q2y, p1x, p1y, p2x, p2y)) consider(q2x, q2y);
      if (onSegment(p1x, p1y, q1x, q1y, q2x, q2y)) consider(p1x, p1y);
      if (onSegment(p2x, p2y, q1x, q1y, q2x, q2y)) consider(p2x, p2y);
    }
  }
  return best;
}

function trimUpper(s: string | null | undefined): string {
  return (s ?? '').trim().toUpperCase();
}
function normaliseTransition(s: string | null | undefined): string {
  const t = trimUpper(s);
  return t === 'NULL' || t === 'NIL' || t === 'NONE' || t === 'N/A' ? '' : t;
}
function coordinate(lat: number | null | undefined, lon: number | null | undefined): P | null {
  if (lat == null || lon == null || !Number.isFinite(lat) || !Number.isFinite(lon) || lat === 0 || lon === 0) return null;
  return { lat, lon };
}
const fixOf = (r: ArincRecord) => coordinate(r.waypointLatitude, r.waypointLongitude);
const navaidOf = (r: ArincRecord) => coordinate(r.recommandedNavaidLatitude, r.recommandedNavaidLongitude);
const centreOf = (r: ArincRecord) => coordinate(r.centerWaypointLatitude, r.centerWaypointLongitude) ?? navaidOf(r);
const positive = (v: number | null | undefined) => (v != null && Number.isFinite(v) && v > 0 ? v : 0);
const hasLetter = (s: string | null | undefined, c: string) => (s ?? '').includes(c);
const hasToken = (s: string | null | undefined, t: string) => (s ?? '').split(/\s+/).includes(t);
function explicitSide(turn: string | null | undefined): number {
  const t = trimUpper(turn);
  return t === 'R' ? 1 : t === 'L' ? -1 : 0;
}
function append(to: P[], from: P[], skip: number) {
  for (let i = skip; i < from.length; i++) to.push(from[i]);
}

interface CornerRule {
  minSegment: number;
  minTurn: number;
  maxTurn: number;
  shorterFactor: number;
  radius: number;
  minTangent: number;
  minPoints: number;
}
const CORNER_ROUNDING: CornerRule = { minSegment: 0.18, minTurn: 8, maxTurn: 165, shorterFactor: 0.42, radius: 1.2, minTangent: 0.08, minPoints: 4 };
const FINAL_PASS: CornerRule = { minSegment: 0.2, minTurn: 5, maxTurn: 175, shorterFactor: 0.45, radius: 1.0, minTangent: 0.1, minPoints: 3 };

function filletArc(corner: P, inBearing: number, outBearing: number, d: number): P[] {
  const signed = wrap180(outBearing - inBearing);
  const turn = Math.abs(signed);
  const dir = signed > 0 ? 1 : -1;
  const r = d / Math.tan((turn / 2) * RAD);
  const t1 = destination(corner, d, inBearing + 180);
  const t2 = destination(corner, d, outBearing);
  const centre = destination(t1, r, inBearing + 90 * dir);
  const pts = arc(centre, r, bearingDeg(centre, t1), turn * dir);
  pts[0] = t1;
  pts[pts.length - 1] = t2;
  for (const p of pts) p.altitude = corner.altitude;
  return pts;
}
function roundCorners(pts: P[], rule: CornerRule): P[] {
  if (pts.length < rule.minPoints) return pts;
  const out: P[] = [pts[0]];
  let outLen = distanceNm(pts[0], pts[1]);
  for (let i = 1; i + 1 < pts.length; i++) {
    const a = pts[i - 1], b = pts[i], c = pts[i + 1];
    const inLen = outLen;
    outLen = distanceNm(b, c);
    if (inLen >= rule.minSegment && outLen >= rule.minSegment) {
      const inB = norm360(bearingDeg(b, a) + 180), outB = bearingDeg(b, c);
      const turn = Math.abs(wrap180(outB - inB));
      if (turn >= rule.minTurn && turn <= rule.maxTurn) {
        const d = Math.min(rule.shorterFactor * Math.min(inLen, outLen), rule.radius * Math.tan((turn / 2) * RAD));
        if (d >= rule.minTangent) {
          append(out, filletArc(b, inB, outB, d), 0);
          continue;
        }
      }
    }
    out.push(b);
  }
  out.push(pts[pts.length - 1]);
  return out;
}

interface Leg {
  points: P[];
  endPoint: P;
  isDashed: boolean;
  terminationCode: string;
  allowSmoothing?: boolean;
}
function make(points: P[], end: P, code: string, allowSmoothing?: boolean): Leg {
  const leg: Leg = { points, endPoint: { lat: end.lat, lon: wrap180(end.lon) }, isDashed: false, terminationCode: code };
  if (allowSmoothing !== undefined) leg.allowSmoothing = allowSmoothing;
  return leg;
}

class Builder {
  private pos: P | null = null;
  private track: number | null = null;
  private altitude: number | null = null;
  private missed = false;
  private first = false;
  private legs: Leg[] = [];

  constructor(private readonly records: ArincRecord[], private readonly options: ProcedureBuildOptions) {}

  run(): Leg[] {
    let segment = '';
    const o = this.options;
    for (let i = 0; i < this.records.length; i++) {
      const r = this.records[i];
      const key = trimUpper(r.procedureIdentifier) || 'UNKNOWN_PROCEDURE';
      this.first = i === 0 || key !== segment;
      if (this.first) {
        segment = key;
        this.pos = o.initialPos ? { lat: o.initialPos.lat, lon: o.initialPos.lon } : null;
        this.track = null;
        this.altitude = o.initialAltitude ?? null;
        this.missed = false;
      }
      const startAltitude = this.altitude;
      const leg = this.buildLeg(i);
      if (leg) {
        leg.isDashed = this.missed;
        applyAltitudes(leg, r, startAltitude);
        this.pos = { lat: leg.endPoint.lat, lon: leg.endPoint.lon };
        const n = leg.points.length;
        if (n >= 2 && distanceNm(leg.points[n - 2], leg.points[n - 1]) > 1e-9) {
          this.track = bearingDeg(leg.points[n - 2], leg.points[n - 1]);
        }
        this.legs.push(leg);
      }
      if (positive(r.altitude1) > 0) this.altitude = r.altitude1 as number;
      if (hasToken(r.waypointDescriptionCode, 'M') || trimUpper(r.routeType) === 'M') this.missed = true;
    }
    this.flyByTurns();
    for (const leg of this.legs) {
      if (leg.allowSmoothing && !leg.terminationCode.includes('NO_SMOOTH')) leg.points = roundCorners(leg.points, FINAL_PASS);
    }
    return this.legs;
  }

  private courseOf(r: ArincRecord): number {
    const c = r.magneticCourse != null && Number.isFinite(r.magneticCourse) ? r.magneticCourse : 0;
    return norm360(c + (this.options.magVar ?? 0));
  }

  private toFix(r: ArincRecord, fix: P, code: string): Leg {
    const smooth = code === 'TF' && !hasLetter(r.waypointDescriptionCode, 'F');
    if (!this.pos) return make([fix], fix, code, smooth);
    return make(greatCircle(this.pos, fix, 5), fix, code, smooth);
  }

  private courseStart(r: ArincRecord): P {
    if (this.pos) return this.pos;
    const code = trimUpper(r.pathTermination);
    if (code.startsWith('F')) {
      const fix = fixOf(r);
      if (fix) return fix;
    }
    const c = centreOf(r);
    if (c) return c;
    throw new BuildFailure(ERROR_COURSE);
  }

  private courseLeg(r: ArincRecord, code: string, course: number, length: number): Leg {
    const start = this.courseStart(r);
    let pts: P[] = [start];
    const rwy = this.options.runwayTrueHeading;
    if (this.first && rwy != null && Number.isFinite(rwy)) {
      const runway = norm360(rwy);
      if (Math.abs(wrap180(course - runway)) <= 5) {
        pts.push(destination(start, length, runway));
      } else {
        const straight = Math.min(0.6 * length, 2.2);
        const turn = destination(start, straight, runway);
        pts.push(turn, destination(turn, length - straight, course));
      }
    } else {
      pts.push(destination(start, length, course));
    }
    pts = roundCorners(pts, CORNER_ROUNDING);
    return make(pts, pts[pts.length - 1], code);
  }

  private courseUntil(r: ArincRecord, code: string, course: number, target: P[], fallback: number): Leg {
    const start = this.courseStart(r);
    const ray = greatCircle(start, destination(start, 200, course), 5);
    const x = nearestCrossing(ray, target, start);
    if (x) return make([start, x], x, code);
    return this.courseLeg(r, code, course, fallback);
  }

  private directTo(fix: P, side: number, code: string): Leg {
    if (!this.pos) return make([fix], fix, code);
    const prev = this.pos;
    const dist = distanceNm(prev, fix);
    const toFix = bearingDeg(prev, fix);
    if (this.track == null || dist < 1 || Math.abs(wrap180(toFix - this.track)) < 5) {
      return make(greatCircle(prev, fix, 5), fix, code, false);
    }
    const track = this.track;
    const delta = wrap180(toFix - track);
    const dir = side !== 0 ? side : delta > 0 ? 1 : -1;
    const turn = dir > 0 ? norm360(toFix - track) : norm360(track - toFix);
    if (side !== 0 && turn >= 150) {
      const along = dist * Math.cos(delta * RAD);
      const lateral = Math.abs(dist * Math.sin(delta * RAD));
      const r180 = lateral / 2;
      if (along < -2 && r180 >= 1.5 && r180 <= 8) {
        const centre = destination(prev, r180, track + 90 * dir);
        const pts = arc(centre, r180, track - 90 * dir, 180 * dir);
        pts[0] = prev;
        append(pts, greatCircle(pts[pts.length - 1], fix, 2), 1);
        return make(pts, fix, code);
      }
    }
    const radius = this.first ? 0.8 : 1.5;
    const centre = destination(prev, radius, track + 90 * dir);
    const centreToFix = distanceNm(centre, fix);
    if (centreToFix <= radius) return make(greatCircle(prev, fix, 5), fix, code, false);
    const startRadial = norm360(track - 90 * dir);
    const alpha = Math.acos(radius / centreToFix) / RAD;
    const tangentRadial = bearingDeg(centre, fix) - alpha * dir;
    const sweep = dir > 0 ? norm360(tangentRadial - startRadial) : norm360(startRadial - tangentRadial);
    const pts = arc(centre, radius, startRadial, sweep * dir);
    pts[0] = prev;
    append(pts, greatCircle(pts[pts.length - 1], fix, 2), 1);
    return make(pts, fix, code);
  }

  private courseToFix(r: ArincRecord, code: string): Leg {
    const fix = fixOf(r);
    const course = this.courseOf(r);
    if (!fix) return this.courseLeg(r, code, course, 20);
    if (!this.pos) return make([fix], fix, code);
    const prev = this.pos;
    const dist = distanceNm(prev, fix);
    if (dist <= 0.1) return make([fix], fix, code);
    if (this.track == null) return make(greatCircle(prev, fix, 5), fix, code, false);
    const track = this.track;
    const side = explicitSide(r.turnDirection);
    const turning = side !== 0 || hasLetter(r.waypointDescriptionCode, 'B') || trimUpper(r.routeType) === 'A';
    if (turning && dist >= 0.5) return this.turnOntoCourse(prev, fix, track, course, side, dist, code);
    if (Math.abs(wrap180(course - track)) <= 5) return make(greatCircle(prev, fix, 5), fix, code, false);
    return this.interceptCourse(prev, fix, track, course, code);
  }

  private turnOntoCourse(prev: P, fix: P, track: number, course: number, side: number, dist: number, code: string): Leg {
    const cosLat = Math.cos(prev.lat * RAD);
    const fx = wrap180(fix.lon - prev.lon) * 60 * cosLat, fy = (fix.lat - prev.lat) * 60;
    const from = (x: number, y: number): P => ({ lat: prev.lat + y / 60, lon: wrap180(prev.lon + x / (60 * cosLat)) });
    const dir = side !== 0 ? side : wrap180(course - track) > 0 ? 1 : -1;
    const t = track * RAD, c = course * RAD;
    const tnx = Math.cos(t), tny = -Math.sin(t);
    const cnx = Math.cos(c), cny = -Math.sin(c);
    const vx = Math.sin(c), vy = Math.cos(c);
    const turn = dir > 0 ? norm360(course - track) : norm360(track - course);
    const denom = 1 - Math.cos(c - t);
    if (denom > 1e-9) {
      const r = (dir * ((0 - fx) * cnx + (0 - fy) * cny)) / denom;
      const cx = dir * r * tnx, cy = dir * r * tny;
      const qx = cx - dir * r * cnx, qy = cy - dir * r * cny;
      const straight = (fx - qx) * vx + (fy - qy) * vy;
      if (r >= 0.35 && r <= 8 && straight >= 0.15 && turn >= 20 && turn <= 330) {
        const startAngle = Math.atan2(-cx, -cy);
        const steps = arcSteps(turn);
        const pts: P[] = [prev];
        for (let i = 1; i <= steps; i++) {
          const a = startAngle + (dir * turn * RAD * i) / steps;
          pts.push(from(cx + r * Math.sin(a), cy + r * Math.cos(a)));
        }
        append(pts, greatCircle(pts[pts.length - 1], fix, 2), 1);
        return make(pts, fix, code);
      }
    }
    const h = Math.min(Math.max(0.28 * dist, 0.8), 3.5);
    const p1x = h * Math.sin(t), p1y = h * Math.cos(t);
    const p2x = fx - h * vx, p2y = fy - h * vy;
    const change = Math.abs(wrap180(course - track));
    const steps = Math.min(144, Math.max(24, Math.max(Math.ceil(change / 2), Math.ceil(4 * dist))));
    const pts: P[] = [prev];
    for (let i = 1; i < steps; i++) {
      const u = i / steps, w = 1 - u;
      pts.push(from(3 * w * w * u * p1x + 3 * w * u * u * p2x + u * u * u * fx, 3 * w * w * u * p1y + 3 * w * u * u * p2y + u * u * u * fy));
    }
    pts.push(fix);
    return make(pts, fix, code);
  }

  private interceptCourse(prev: P, fix: P, track: number, course: number, code: string): Leg {
    const courseLine = greatCircle(destination(fix, 200, course + 180), fix, 5);
    const trackLine = greatCircle(prev, destination(prev, 200, track), 5);
    const at = nearestCrossing(trackLine, courseLine, prev) ?? prev;
    let pts: P[] = distanceNm(prev, at) <= 0.05 ? [prev] : greatCircle(prev, at, 2);
    append(pts, greatCircle(at, fix, 2), 1);
    pts = roundCorners(pts, CORNER_ROUNDING);
    return make(pts, fix, code, true);
  }

  private arcToFix(r: ArincRecord, code: string): Leg | null {
    if (!this.pos) throw new BuildFailure(ERROR_ARC);
    const fix = fixOf(r);
    const centre = centreOf(r);
    if (!fix) return null;
    if (!centre) return this.toFix(r, fix, code);
    const prev = this.pos;
    let radius = positive(r.arcRadius);
    if (radius === 0) radius = positive(r.rho);
    if (radius === 0) radius = distanceNm(centre, prev);
    const from = bearingDeg(centre, prev), to = bearingDeg(centre, fix);
    const left = explicitSide(r.turnDirection) < 0;
    const sweep = left ? -norm360(from - to) : norm360(to - from);
    const pts = arc(centre, radius, from, sweep);
    pts[0] = prev;
    pts[pts.length - 1] = fix;
    return make(pts, fix, code);
  }

  private hold(r: ArincRecord, code: string): Leg {
    const fix = fixOf(r);
    if (!fix) throw new BuildFailure(ERROR_HOLD);
    const inbound = this.courseOf(r);
    const dir = explicitSide(r.turnDirection) < 0 ? -1 : 1;
    let straight = positive(r.routeDistanceHoldingDistanceTime);
    if (straight > 0 && trimUpper(r.distanceTime) === 'T') straight *= 3.5;
    if (straight === 0) straight = 4;
    const radius = 1.5;
    const pts: P[] = this.pos && distanceNm(this.pos, fix) > 0.1 ? greatCircle(this.pos, fix, 2) : [fix];
    const c1 = destination(fix, radius, inbound + 90 * dir);
    append(pts, arc(c1, radius, inbound - 90 * dir, 180 * dir), 1);
    const outboundEnd = destination(pts[pts.length - 1], straight, inbound + 180);
    append(pts, greatCircle(pts[pts.length - 1], outboundEnd, 2), 1);
    const c2 = destination(outboundEnd, radius, inbound - 90 * dir);
    append(pts, arc(c2, radius, inbound + 90 * dir, 180 * dir), 1);
    append(pts, greatCircle(pts[pts.length - 1], fix, 2), 1);
    pts[pts.length - 1] = fix;
    return make(pts, fix, code + '_NO_SMOOTH');
  }

  private procedureTurn(r: ArincRecord, code: string): Leg | null {
    const fix = fixOf(r);
    if (!fix) return null;
    const inbound = this.courseOf(r);
    const dir = explicitSide(r.turnDirection) < 0 ? -1 : 1;
    const radius = 1.5;
    const offsetHeading = inbound + 180 - 30 * dir;
    let outbound = 0;
    for (let length = 0.5; length < 15; length += 0.5) {
      const lateral = length * Math.sin(30 * RAD) - 2 * radius * Math.cos(30 * RAD);
      if (lateral >= 0 && lateral <= 1.575) {
        outbound = length;
        break;
      }
    }
    if (outbound === 0) outbound = 0.5;
    let pts: P[] = this.pos && distanceNm(this.pos, fix) > 0.1 ? greatCircle(this.pos, fix, 2) : [fix];
    const outboundEnd = destination(fix, outbound, offsetHeading);
    pts.push(outboundEnd);
    const centre = destination(outboundEnd, radius, offsetHeading + 90 * dir);
    append(pts, arc(centre, radius, offsetHeading - 90 * dir, 180 * dir), 1);
    const turnEnd = pts[pts.length - 1];
    const returnLine = greatCircle(turnEnd, destination(turnEnd, 30, offsetHeading + 180), 5);
    const inboundLine = greatCircle(destination(fix, 30, inbound + 180), fix, 5);
    const join = nearestCrossing(returnLine, inboundLine, turnEnd, 0);
    if (join) pts.push(join);
    pts.push(fix);
    pts = roundCorners(pts, CORNER_ROUNDING);
    pts[pts.length - 1] = fix;
    return make(pts, fix, code);
  }

  private intercept(index: number, code: string): Leg {
    const r = this.records[index];
    if (!this.pos) throw new BuildFailure(ERROR_INTERCEPT);
    const prev = this.pos;
    const c = this.courseOf(r);
    const next = index + 1 < this.records.length ? this.records[index + 1] : null;
    const nextFix = next ? fixOf(next) : null;
    if (!next || !nextFix) return this.courseLeg(r, code, c, 20);
    const nextCode = trimUpper(next.pathTermination);
    const trackLine = greatCircle(prev, destination(prev, 200, c), 5);
    let at: P | null = null;
    if (nextCode === 'RF' || nextCode === 'AF') {
      const centre = centreOf(next);
      if (centre) {
        let radius = positive(next.arcRadius);
        if (radius === 0) radius = positive(next.rho);
        if (radius === 0) radius = distanceNm(centre, nextFix);
        if (radius > 0) {
          const circle = arc(centre, radius, 0, 360);
          circle[circle.length - 1] = circle[0];
          at = nearestCrossing(trackLine, circle, prev);
        }
      }
    }
    if (!at && nextCode !== 'TF' && nextCode !== 'DF') {
      const target =
        positive(next.magneticCourse) > 0
          ? greatCircle(destination(nextFix, 200, this.courseOf(next) + 180), nextFix, 5)
          : greatCircle(prev, nextFix, 5);
      at = nearestCrossing(trackLine, target, prev);
    }
    if (at) {
      const toIntercept = distanceNm(prev, at);
      if (nextCode === 'CF' && positive(next.magneticCourse) > 0 && toIntercept >= 0.6) {
        const nextCourse = this.courseOf(next);
        const delta = wrap180(nextCourse - c);
        if (Math.abs(delta) >= 5 && Math.abs(delta) <= 150) {
          const halfTan = Math.tan((Math.abs(delta) / 2) * RAD);
          const d = Math.min(halfTan, 0.35 * toIntercept, 2.2);
          if (d >= 0.12) {
            const dir = delta > 0 ? 1 : -1;
            const a = destination(at, d, c + 180);
            const b = destination(at, d, nextCourse);
            const radius = d / halfTan;
            const centre = destination(a, radius, c + 90 * dir);
            const pts = greatCircle(prev, a, 2);
            const turn = arc(centre, radius, bearingDeg(centre, a), Math.abs(delta) * dir);
            turn[turn.length - 1] = b;
            append(pts, turn, 1);
            return make(pts, b, code + '_NO_SMOOTH');
          }
        }
      }
      return make([prev, at], at, code);
    }
    let side = explicitSide(r.turnDirection);
    if (side === 0) side = explicitSide(next.turnDirection);
    const leg = this.directTo(nextFix, side, code);
    leg.terminationCode = code + '_FALLBACK_DIRECT_NO_SMOOTH';
    delete leg.allowSmoothing;
    return leg;
  }

  private buildLeg(index: number): Leg | null {
    const r = this.records[index];
    const code = trimUpper(r.pathTermination);
    const fix = fixOf(r);
    const course = this.courseOf(r);
    switch (code) {
      case 'IF': {
        if (!fix) return null;
        const at = this.pos && distanceNm(this.pos, fix) <= 0.1 ? this.pos : fix;
        return make([at], at, code);
      }
      case 'TF':
        return fix ? this.toFix(r, fix, code) : null;
      case 'DF':
        return fix ? this.directTo(fix, explicitSide(r.turnDirection), code) : null;
      case 'CF':
        return this.courseToFix(r, code);
      case 'RF':
      case 'AF':
        return this.arcToFix(r, code);
      case 'VM':
      case 'FM':
        return this.courseLeg(r, code, course, 10);
      case 'CA':
      case 'VA':
      case 'FA': {
        const target = positive(r.altitude1);
        const current = this.altitude ?? 0;
        let length = 10;
        if (target > 0 && target !== current) length = Math.max(Math.abs(target - current) / CLIMB_FT_PER_NM, 2);
        return this.courseLeg(r, code, course, length);
      }
      case 'FC': {
        const length = positive(r.routeDistanceHoldingDistanceTime);
        return this.courseLeg(r, code, course, length > 0 ? length : 10);
      }
      case 'CD':
      case 'FD':
      case 'VD': {
        let radius = positive(r.routeDistanceHoldingDistanceTime);
        if (radius === 0) radius = positive(r.rho);
        const navaid = navaidOf(r);
        if (navaid && radius > 0) {
          const circle = arc(navaid, radius, 0, 360);
          circle[circle.length - 1] = circle[0];
          return this.courseUntil(r, code, course, circle, radius);
        }
        return this.courseLeg(r, code, course, radius > 0 ? radius : 20);
      }
      case 'CR':
      case 'VR': {
        const navaid = navaidOf(r);
        if (navaid && r.theta != null && Number.isFinite(r.theta)) {
          const radial = norm360(r.theta + (this.options.magVar ?? 0));
          return this.courseUntil(r, code, course, greatCircle(navaid, destination(navaid, 250, radial), 5), 20);
        }
        return this.courseLeg(r, code, course, 20);
      }
      case 'CI':
      case 'VI':
        return this.intercept(index, code);
      case 'HA':
      case 'HF':
      case 'HM':
        return this.hold(r, code);
      case 'PI':
        return this.procedureTurn(r, code);
      default:
        if (fix) this.pos = fix;
        return null;
    }
  }

  private flyByTurns() {
    const legs = this.legs;
    for (let i = 0; i + 1 < legs.length; i++) {
      const a = legs[i], b = legs[i + 1];
      if (a.points.length < 2 || b.points.length < 2) continue;
      if (!a.allowSmoothing || !b.allowSmoothing) continue;
      if (a.terminationCode.includes('NO_SMOOTH') || b.terminationCode.includes('NO_SMOOTH')) continue;
      if (a.isDashed !== b.isDashed) continue;
      const corner = b.points[0];
      if (distanceNm(a.points[a.points.length - 1], corner) > 0.1) continue;
      const na = a.points.length;
      const inB = norm360(bearingDeg(a.points[na - 1], a.points[na - 2]) + 180);
      const outB = bearingDeg(b.points[0], b.points[1]);
      const turn = Math.abs(wrap180(outB - inB));
      if (turn < 5 || turn > 175) continue;
      const d = Math.min(1.5 * Math.tan((turn / 2) * RAD), 0.4 * Math.min(tailLength(a.points, 5), headLength(b.points, 5)));
      if (!(d > 0)) continue;
      const keepOut = d + 0.02;
      while (a.points.length && distanceNm(a.points[a.points.length - 1], corner) < keepOut) a.points.pop();
      let drop = 0;
      while (drop < b.points.length && distanceNm(b.points[drop], corner) < keepOut) drop++;
      b.points.splice(0, drop);
      const fillet = filletArc(corner, inB, outB, d);
      append(a.points, fillet, 0);
      b.points.unshift(fillet[fillet.length - 1]);
    }
  }
}

function tailLength(pts: P[], cap: number): number {
  let total = 0;
  for (let i = pts.length - 1; i > 0 && total < cap; i--) total += distanceNm(pts[i - 1], pts[i]);
  return Math.min(total, cap);
}
function headLength(pts: P[], cap: number): number {
  let total = 0;
  for (let i = 1; i < pts.length && total < cap; i++) total += distanceNm(pts[i - 1], pts[i]);
  return Math.min(total, cap);
}

function applyAltitudes(leg: Leg, r: ArincRecord, start: number | null) {
  const target = positive(r.altitude1);
  const code = leg.terminationCode;
  const climbing = code === 'CA' || code === 'VA' || code === 'FA';
  const rising = climbing && target > 0;
  let along = 0;
  leg.points.forEach((p, i) => {
    if (rising && i > 0) along += distanceNm(leg.points[i - 1], p);
    let alt = start;
    if (rising) {
      const from = start ?? 0;
      const step = along * CLIMB_FT_PER_NM;
      alt = target > from ? Math.min(target, from + step) : Math.max(target, from - step);
    }
    if (alt == null) delete p.altitude;
    else p.altitude = alt;
  });
  if (target > 0 && leg.points.length) leg.points[leg.points.length - 1].altitude = target;
  if (target > 0) leg.endPoint.altitude = target;
  else if (start != null) leg.endPoint.altitude = start;
}

/** Same contract as the module: the legs, or an Error with the module's text. */
export function buildProcedurePort(records: ArincRecord[], options: ProcedureBuildOptions): LegTrajectory[] {
  const selected = (options.selectedTransitionIdentifiers ?? []).map(normaliseTransition);
  const kept = records.filter((r) => {
    const t = normaliseTransition(r.transitionIdentifier);
    return t === '' || t === 'ALL' || selected.includes(t);
  });
  try {
    return new Builder(kept, options).run() as LegTrajectory[];
  } catch (error) {
    if (error instanceof BuildFailure) throw new Error(error.message);
    throw error;
  }
}

export type { GeoPoint };
