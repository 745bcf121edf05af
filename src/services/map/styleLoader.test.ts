import { describe, expect, it } from 'vitest';
import { normalizeStylePayload } from './styleLoader';
import { parseSavedView } from './viewPersistence';

const STYLE = { version: 8, sources: {}, layers: [{ id: 'background', type: 'background' }] };

describe('normalizeStylePayload', () => {
  it.each<[string, unknown, unknown]>([
    ['a style object as is', STYLE, STYLE],
    ['style JSON text', JSON.stringify(STYLE), STYLE],
    ['a bare layer list', STYLE.layers, { version: 8, sources: {}, layers: STYLE.layers }],
    ['a wrapper with style text and no version', { style: JSON.stringify(STYLE) }, STYLE],
    ['an object with both version and style unchanged', { version: 8, style: 'x', layers: [] }, { version: 8, style: 'x', layers: [] }],
  ])('takes %s', (_name, payload, expected) => {
    expect(normalizeStylePayload(payload)).toEqual(expected);
  });

  it.each<[string, unknown, RegExp]>([
    ['text that is not JSON', '{nope', /^map style payload is not valid JSON: /],
    ['a wrapper whose style is not JSON', { style: '{nope' }, /^map style payload \(data\.style\) is not valid JSON: /],
    ['text holding a string', JSON.stringify('https://example.test/style.json'), /^map style payload is a string, expected an object \(setStyle treats strings as URLs\)$/],
    ['a wrapper holding a string', { style: JSON.stringify('style.json') }, /^map style payload is a string, expected an object/],
  ])('refuses %s', (_name, payload, message) => {
    expect(() => normalizeStylePayload(payload)).toThrow(message);
  });
});

describe('parseSavedView', () => {
  it.each<[string | null, unknown]>([
    ['{"center":[121.8,31.1],"zoom":7}', { center: [121.8, 31.1], zoom: 7 }],
    ['{"center":[121.8],"zoom":7}', null],
    ['{"center":[121.8,31.1,0],"zoom":7}', null],
    ['{"center":["121.8",31.1],"zoom":7}', null],
    ['{"center":[121.8,31.1]}', null],
    ['{"center":[500,31.1],"zoom":7}', null],
    ['{"center":[121.8,95],"zoom":7}', null],
    ['{"center":[121.8,31.1],"zoom":-3}', null],
    ['not json', null],
    [null, null],
  ])('%s', (text, view) => {
    expect(parseSavedView(text)).toEqual(view);
  });
});
