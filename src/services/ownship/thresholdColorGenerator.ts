/** Track colour by altitude: the first threshold (ft) the altitude does not exceed. */
const THRESHOLDS: readonly [number, string][] = [
  [250, '#0046a9'], [500, '#004cad'], [750, '#0054b3'], [1000, '#005ebb'], [1250, '#0068c3'], [1500, '#0072cb'],
  [2000, '#007ed5'], [3000, '#008bdd'], [4000, '#0097e6'], [5000, '#00a1ed'], [6000, '#01adf3'], [7000, '#01b7f9'],
  [8000, '#00befd'], [9000, '#00c9ff'], [10000, '#00cfff'], [11000, '#00d5ff'], [12000, '#00d9fb'], [13000, '#00dbed'],
  [14000, '#01dbe3'], [15000, '#00dbd9'], [16000, '#00dbcb'], [17000, '#00dbc1'], [18000, '#00dbb3'], [19000, '#01dba5'],
  [20000, '#00db99'], [21000, '#00db8b'], [22000, '#00db7e'], [23000, '#01db72'], [24000, '#00db68'], [25000, '#00db5e'],
  [26000, '#06db56'], [27000, '#11dd4e'], [28000, '#20df46'], [29000, '#30df40'], [30000, '#42e138'], [31000, '#56e330'],
  [32000, '#6ae32a'], [33000, '#81e524'], [34000, '#95e51e'], [35000, '#a9e518'], [36000, '#bde512'], [37000, '#cfe50e'],
  [38000, '#dfe50a'], [39000, '#eee506'], [40000, '#f9e502'], [41000, '#ffe300'], [42000, '#ffe000'], [43000, '#ffdb01'],
  [44000, '#ffd900'], [45000, '#ffd500'], [47000, '#ffd100'], [49000, '#ffcb00'], [50000, '#ffc700'], [100000, '#ffc300'],
];
const OUT_OF_RANGE = '#01dbe3';

export function trackColorForAltitude(altitude: unknown): string {
  const ft = typeof altitude === 'number' ? altitude : NaN;
  if (!Number.isFinite(ft)) return OUT_OF_RANGE;
  for (const [limit, colour] of THRESHOLDS) if (ft <= limit) return colour;
  return OUT_OF_RANGE;
}
