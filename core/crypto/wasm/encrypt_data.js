// Text-to-text export of the module: UTF-8 text in, Base64 text out.
Module['encryptData'] = function (plaintext) {
  var bytes = new TextEncoder().encode(String(plaintext));
  var input = _malloc(bytes.length + 1);
  if (!input) throw new Error('tarsel_crypto: out of memory');
  HEAPU8.set(bytes, input);
  var output = _tarsel_encrypt(input, bytes.length);
  HEAPU8.fill(0, input, input + bytes.length);
  _free(input);
  if (!output) throw new Error('tarsel_crypto: encryption failed');
  var text = UTF8ToString(output);
  _free(output);
  return text;
};

// Build check only (the page does not use it): the libsodium version linked in.
Module['sodiumVersion'] = function () {
  return UTF8ToString(_tarsel_sodium_version());
};

// The sign-in request's sealed certificate and its MAC over the three sealed parts.
Module['sealSignIn'] = function (certificate, sealedKey, sealedOffset) {
  var bytes = new TextEncoder().encode(String(certificate));
  var input = _malloc(bytes.length + 1);
  if (!input) throw new Error('tarsel_crypto: out of memory');
  HEAPU8.set(bytes, input);
  var toC = function (text) {
    var b = new TextEncoder().encode(String(text));
    var at = _malloc(b.length + 1);
    if (at) {
      HEAPU8.set(b, at);
      HEAPU8[at + b.length] = 0;
    }
    return at;
  };
  var key = toC(sealedKey);
  var offset = toC(sealedOffset);
  var output = key && offset ? _tarsel_seal_sign_in(input, bytes.length, key, offset) : 0;
  HEAPU8.fill(0, input, input + bytes.length);
  _free(input);
  _free(key);
  _free(offset);
  if (!output) throw new Error('tarsel_crypto: sealing the sign-in request failed');
  var parts = UTF8ToString(output).split('\n');
  _free(output);
  return { certificate: parts[0], sign: parts[1] };
};
