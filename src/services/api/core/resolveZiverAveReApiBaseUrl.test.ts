import { describe, expect, it } from 'vitest';
import { resolveZiverAveReApiBaseUrl } from './resolveZiverAveReApiBaseUrl';

const productionBaseUrl = 'https://api.example.test/vireo-api';
const localDevBaseUrl = 'http://127.0.0.1:6590/vireo-api';

describe('backend base address', () => {
  it.each([
    ['forced online wins over a development build', { dev: true, forceOnlineApi: true, localDevBaseUrl }, productionBaseUrl],
    ['a development build uses the local address', { dev: true, forceOnlineApi: false, localDevBaseUrl }, localDevBaseUrl],
    ['a development build without a local address', { dev: true, forceOnlineApi: false, localDevBaseUrl: '' }, productionBaseUrl],
    ['a shipped build ignores the local address', { dev: false, forceOnlineApi: false, localDevBaseUrl }, productionBaseUrl],
  ])('%s', (_, options, expected) => {
    expect(resolveZiverAveReApiBaseUrl({ productionBaseUrl, ...options })).toBe(expected);
  });
});
