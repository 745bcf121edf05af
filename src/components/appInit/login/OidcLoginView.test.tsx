import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../../i18n';
import { tokenManager } from '../../../services/api/auth/tokenManager';
import { backendClient } from '../../../services/api/core/http';
import { createFakeTransport, envelope, fakeJwt, type FakeReply, type SentRequest } from '../../../services/api/testing/fakeTransport';
import { OidcLoginView } from './OidcLoginView';

let reply: FakeReply;
let sent: SentRequest[];

beforeEach(async () => {
  await i18n.changeLanguage('en-US');
  tokenManager.clear();
  const transport = createFakeTransport(() => reply);
  sent = transport.sent;
  backendClient.defaults.adapter = transport.adapter;
});

afterEach(() => {
  cleanup();
  tokenManager.clear();
  window.history.replaceState(null, '', '/');
});

describe('single sign-on', () => {
  it('completes a return from the provider and removes its query from the address', async () => {
    window.history.replaceState(null, '', '/?code=abc&state=xyz');
    const access = fakeJwt({ exp: Math.floor(Date.now() / 1000) + 3600 });
    reply = { status: 200, body: envelope(0, 'ok', { access_token: access, refresh_token: 'r1', expires_in: 3600 }) };
    const onSignedIn = vi.fn();
    render(<OidcLoginView onSignedIn={onSignedIn} />);
    await waitFor(() => expect(onSignedIn).toHaveBeenCalledTimes(1));
    expect(sent[0]).toMatchObject({ method: 'POST', url: '/auth/oidc/callback', body: { code: 'abc', state: 'xyz' } });
    expect(tokenManager.getAccessToken()).toBe(access);
    expect(window.location.search).toBe('');
  });

  it.each([
    ['the provider reports an error', '/?error=access_denied', undefined],
    ['the return is refused', '/?code=abc&state=xyz', { status: 200, body: envelope(400, 'state mismatch') } as FakeReply],
  ])('shows the failure when %s', async (_, address, failure) => {
    window.history.replaceState(null, '', address);
    if (failure) reply = failure;
    const onSignedIn = vi.fn();
    render(<OidcLoginView onSignedIn={onSignedIn} />);
    expect(await screen.findByText('Single sign-on failed. Please try again.')).toBeTruthy();
    expect(onSignedIn).not.toHaveBeenCalled();
    expect(window.location.search).toBe('');
  });

  it.each([
    ['the service refuses to start', { status: 501, body: envelope(501, 'single sign-on is off') } as FakeReply, 'Could not start single sign-on. Please try again later.'],
    ['no address comes back', { status: 200, body: envelope(0, 'ok', {}) } as FakeReply, 'Could not start single sign-on. Please try again later.'],
    ['the service does not answer', 'no-response' as FakeReply, 'Network error. Check your connection and try again.'],
  ])('stays on the screen when %s', async (_, failure, text) => {
    reply = failure;
    render(<OidcLoginView onSignedIn={vi.fn()} />);
    fireEvent.click(screen.getByRole('button', { name: 'Sign in with Zephyrine' }));
    expect(await screen.findByText(text)).toBeTruthy();
    expect(sent[0]).toMatchObject({ method: 'POST', url: '/auth/oidc/start' });
  });
});
