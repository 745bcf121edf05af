/** The session cannot be renewed (the refresh token is missing or was rejected) and must end. */
export class RefreshSessionInvalidError extends Error {
  override readonly name = 'RefreshSessionInvalidError';

  constructor(message = 'refresh token rejected') {
    super(message);
  }
}
