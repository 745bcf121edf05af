import { afterEach, describe, expect, it, vi } from 'vitest';
import { openRegisterPopup, registerUrl } from './openRegisterPopup';

afterEach(() => {
  delete window.__VIREO_HOST__;
});

describe('registration link', () => {
  it('points at the pilot site, or the identity site in single-sign-on builds', () => {
    expect(registerUrl(false)).toMatch(/^https?:\/\/[^/]+\/register\?windowMode=autoclose$/);
    expect(registerUrl(true)).toMatch(/\/register\?windowMode=autoclose$/);
  });

  it('hands the address to the system browser inside the desktop host', async () => {
    const invoke = vi.fn().mockResolvedValue(null);
    window.__VIREO_HOST__ = { invoke, channel: vi.fn() };
    const open = vi.spyOn(window, 'open');
    await openRegisterPopup();
    expect(invoke).toHaveBeenCalledWith('plugin:opener|open_url', { url: registerUrl() });
    expect(open).not.toHaveBeenCalled();
  });

  it('logs a failure of the host opener', async () => {
    window.__VIREO_HOST__ = { invoke: vi.fn().mockRejectedValue(new Error('denied')), channel: vi.fn() };
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await openRegisterPopup();
    expect(error).toHaveBeenCalledWith('[openRegisterPopup] openUrl failed:', expect.any(Error));
  });

  it.each([
    ['opens a 600 × 700 window named "register"', {} as Window, 1],
    ['falls back to a new tab when pop-ups are blocked', null, 2],
  ])('in a browser %s', async (_, popup, calls) => {
    const open = vi.spyOn(window, 'open').mockReturnValue(popup);
    await openRegisterPopup();
    expect(open).toHaveBeenNthCalledWith(1, registerUrl(), 'register', 'width=600,height=700,scrollbars=yes');
    expect(open).toHaveBeenCalledTimes(calls);
    if (calls === 2) expect(open).toHaveBeenLastCalledWith(registerUrl(), '_blank', 'noopener');
  });
});
