import { beforeEach, describe, expect, it } from 'vitest';
import { fakeJwt } from '../services/api/testing/fakeTransport';
import { readJwtPayload } from '../utils/auth/jwtPayload';
import { useUserStore } from './userStore';

beforeEach(() => useUserStore.getState().setUserId('kept'));

describe('restoreUserIdFromAccessToken', () => {
  it.each([
    ['user_id first', { user_id: ' 42 ', uid: 'u', sub: 's' }, '42'],
    ['uid before sub', { uid: 'u-1', sub: 's' }, 'u-1'],
    ['sub before id', { sub: 'pilot', id: 9 }, 'pilot'],
    ['numeric id', { id: 9 }, '9'],
    ['no id claim keeps the current id', { exp: 1 }, 'kept'],
    ['an unusable first claim keeps the current id', { user_id: { nested: 1 }, sub: 'later' }, 'kept'],
  ])('%s', (_, claims, expected) => {
    expect(useUserStore.getState().restoreUserIdFromAccessToken(fakeJwt(claims))).toBe(expected);
    expect(useUserStore.getState().userId).toBe(expected);
  });

  it.each([['not a token'], ['a.%%%.c'], ['a.bnVsbA.c'], ['']])('keeps the current id for the unreadable token %j', (token) => {
    expect(useUserStore.getState().restoreUserIdFromAccessToken(token)).toBe('kept');
  });

  it('normalises what setUserId is given', () => {
    const { setUserId } = useUserStore.getState();
    setUserId('  p7 ');
    expect(useUserStore.getState().getUserId()).toBe('p7');
    setUserId(12);
    expect(useUserStore.getState().getUserId()).toBe('12');
    setUserId({ id: 1 });
    expect(useUserStore.getState().getUserId()).toBe('');
  });
});

describe('readJwtPayload', () => {
  it('decodes Base64url payloads that need padding and carry non-ASCII text', () => {
    const json = JSON.stringify({ name: '飞行员', n: 1 });
    const payload = btoa(String.fromCharCode(...new TextEncoder().encode(json))).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
    expect(readJwtPayload(`h.${payload}.s`)).toEqual({ name: '飞行员', n: 1 });
  });
});
