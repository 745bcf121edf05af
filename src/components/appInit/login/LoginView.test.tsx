import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../../i18n';
import { tokenManager, TOKEN_STORAGE_KEYS } from '../../../services/api/auth/tokenManager';
import { backendClient, refreshClient, setSessionExpiredHandler } from '../../../services/api/core/http';
import { createFakeTransport, envelope, fakeJwt, type FakeReply, type SentRequest } from '../../../services/api/testing/fakeTransport';
import { useAppInitStore } from '../../../store/appInitStore';
import { useUserStore } from '../../../store/userStore';
import { setCryptoModuleLoader } from '../../../utils/crypto/wasmCrypto';
import { LoginView } from './LoginView';

const CLOCK_SKEW_TEXT =
  "The sign-in request was refused because this device's clock is wrong. Set the date and time correctly and try again.";

let reply: FakeReply;
let sent: SentRequest[];

beforeEach(async () => {
  await i18n.changeLanguage('en-US');
  tokenManager.clear();
  useAppInitStore.getState().setRenderMode('login');
  const seal = (plaintext: string) => `sealed:${btoa(encodeURIComponent(plaintext))}`;
  setCryptoModuleLoader(async () => ({
    encryptData: seal,
    sealSignIn: (certificate) => ({ certificate: seal(certificate), sign: 'f'.repeat(64) }),
  }));
  const transport = createFakeTransport(() => reply);
  sent = transport.sent;
  backendClient.defaults.adapter = transport.adapter;
  refreshClient.defaults.adapter = transport.adapter;
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  setCryptoModuleLoader(null);
  tokenManager.clear();
});

function signIn(username: string, password: string) {
  fireEvent.change(screen.getByLabelText('Username'), { target: { value: username } });
  fireEvent.change(screen.getByLabelText('Password'), { target: { value: password } });
  fireEvent.click(screen.getByRole('button', { name: 'Sign in' }));
}

describe('sign-in screen', () => {
  it('shows its form with the expected hints and the registration button', () => {
    render(<LoginView />);
    expect(screen.getByLabelText('Username')).toHaveProperty('placeholder', 'Username or email');
    expect(screen.getByLabelText('Username').getAttribute('autocomplete')).toBe('username');
    expect(screen.getByLabelText('Password').getAttribute('autocomplete')).toBe('current-password');
    expect(screen.getByRole('button', { name: 'Create account' })).toBeTruthy();
  });

  it.each([
    ['a blank user name', '   ', 'secret'],
    ['an empty password', 'pilot', ''],
  ])('asks for both fields on %s without sending anything', async (_, username, password) => {
    render(<LoginView />);
    signIn(username, password);
    expect(await screen.findByText('Please enter username and password')).toBeTruthy();
    expect(sent).toHaveLength(0);
  });

  const failures: Array<{ name: string; reply: FakeReply; shown: string }> = [
    { name: 'HTTP 401 wrong credentials', reply: { status: 401, body: envelope(401, 'invalid credentials') }, shown: 'Incorrect username or password' },
    { name: 'envelope code 401 on a 200', reply: { status: 200, body: envelope(401, 'invalid credentials') }, shown: 'Incorrect username or password' },
    { name: 'HTTP 401 for a wrong device clock', reply: { status: 401, body: envelope(4011, 'The sign-in request has expired; check the device clock') }, shown: CLOCK_SKEW_TEXT },
    { name: 'envelope code of a wrong device clock on a 200', reply: { status: 200, body: envelope(4011, 'check the device clock') }, shown: CLOCK_SKEW_TEXT },
    { name: 'another code with a message', reply: { status: 200, body: envelope(4031, 'Account suspended') }, shown: 'Account suspended' },
    { name: 'another code without a message', reply: { status: 200, body: envelope(4031, '') }, shown: 'Sign-in failed. Check your username or password.' },
    { name: 'success without a refresh token', reply: { status: 200, body: envelope(0, 'ok', { access_token: 'a.b.c' }) }, shown: 'Unexpected sign-in response. Please try again later.' },
    { name: 'no response', reply: 'no-response', shown: 'Network error: no response from the service' },
    { name: 'a server failure', reply: { status: 500, body: envelope(500, '') }, shown: 'The service is temporarily unavailable' },
  ];

  it.each(failures)('shows the right text for $name and lets the pilot try again', async ({ reply: failure, shown }) => {
    reply = failure;
    render(<LoginView />);
    signIn('pilot01', 'wrong');
    expect(await screen.findByText(shown)).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Sign in' })).toHaveProperty('disabled', false);
    expect(tokenManager.getAccessToken()).toBeNull();
    expect(useAppInitStore.getState().renderMode).toBe('login');
  });

  it('answers a wrong password as a wrong password even with an old session held: no refresh, no session expiry', async () => {
    const held = fakeJwt({ exp: Math.floor(Date.now() / 1000) + 3600, sub: 'old' });
    tokenManager.setTokens(held, 'old-refresh', 3600);
    const expiredHandler = vi.fn();
    setSessionExpiredHandler(expiredHandler);
    reply = { status: 401, body: envelope(401, 'Incorrect username or password') };
    render(<LoginView />);
    signIn('pilot01', 'wrong');
    expect(await screen.findByText('Incorrect username or password')).toBeTruthy();
    expect(sent.map((request) => request.url)).toEqual(['/auth/login/pre-auth']);
    expect(expiredHandler).not.toHaveBeenCalled();
    expect(JSON.stringify(vi.mocked(console.error).mock.calls)).not.toContain('session has expired');
    setSessionExpiredHandler(null);
  });

  it('logs a failed call without the request it carried', async () => {
    reply = { status: 401, body: envelope(401, 'invalid credentials') };
    render(<LoginView />);
    signIn('pilot01', 'do-not-log-me');
    await screen.findByText('Incorrect username or password');
    const logged = JSON.stringify(vi.mocked(console.error).mock.calls);
    expect(logged).toContain('[TraditionalLoginView] loginPreAuth failed:');
    expect(logged).not.toContain('do-not-log-me');
    expect(logged).not.toContain('sealed:');
  });

  it('signs in: sends the built request, stores the session, stays busy through the fade, then opens the app', async () => {
    const access = fakeJwt({ exp: Math.floor(Date.now() / 1000) + 3600, sub: 'ignored' });
    reply = { status: 200, body: envelope(0, 'ok', { access_token: access, refresh_token: 'r1', expires_in: 3600, user: { id: 77 } }) };
    render(<LoginView />);
    signIn(' pilot01 ', 'pw');
    expect(await screen.findByRole('button', { name: 'Signing in...' })).toHaveProperty('disabled', true);
    await waitFor(() => expect(tokenManager.getAccessToken()).toBe(access));
    expect(sent[0].url).toBe('/auth/login/pre-auth');
    expect(sent[0].body).toMatchObject({ username: 'pilot01', key: expect.stringMatching(/^sealed:/) });
    expect(localStorage.getItem(TOKEN_STORAGE_KEYS.refreshToken)).toBe('r1');
    expect(useUserStore.getState().userId).toBe('77');
    expect(screen.getByTestId('login-view').dataset.leaving).toBe('true');
    expect(screen.getByRole('button', { name: 'Signing in...' })).toHaveProperty('disabled', true);
    await waitFor(() => expect(useAppInitStore.getState().renderMode).toBe('app'), { timeout: 3000 });
  });
});
