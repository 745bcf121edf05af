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
