// The host's command bridge, injected into the app's own pages before their
// scripts run. The host fills in the page token and checks it on every call.
(() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vireo;
  if (!handler || Object.prototype.hasOwnProperty.call(window, '__VIREO_HOST__')) return;
  // The token never reaches a function the page could have replaced: the message's head is
  // written now, before any page script runs, and the rest is joined to it as text.
  const stringify = JSON.stringify;
  const head = '{"token":' + stringify('__VIREO_BRIDGE_TOKEN__') + ',"command":';
  const post = handler.postMessage.bind(handler);
  const channels = new Map();
  let nextChannelId = 1;

  const toError = (reason) =>
    reason instanceof Error ? reason : new Error(typeof reason === 'string' ? reason : String(reason && reason.message ? reason.message : reason));

  function invoke(command, args) {
    let payload;
    try {
      const body = stringify(args === undefined || args === null ? {} : args);
      if (typeof body !== 'string') throw new TypeError('the command arguments cannot be sent');
      payload = head + stringify(String(command)) + ',"args":' + body + '}';
    } catch (error) {
      return Promise.reject(toError(error));
    }
    return post(payload).then(
      (reply) => (typeof reply === 'string' ? JSON.parse(reply) : null),
      (reason) => {
        throw toError(reason);
      },
    );
  }

  function channel(onMessage) {
    if (typeof onMessage !== 'function') throw new TypeError('a channel needs a message handler');
    const id = nextChannelId++;
    channels.set(id, onMessage);
    return Object.freeze({
      id,
      close() {
        channels.delete(id);
      },
      toJSON() {
        return { __channel: id };
      },
    });
  }

  function deliver(id, message) {
    const onMessage = channels.get(id);
    if (onMessage) onMessage(message);
  }

  const bridge = { invoke, channel };
  Object.defineProperty(bridge, '__deliver', { value: deliver });
  Object.defineProperty(window, '__VIREO_HOST__', { value: Object.freeze(bridge), enumerable: false, configurable: false, writable: false });
})();
