// Text-to-text export of the module: two JSON texts in, the JSON answer out.
function tarselCopyIn(text) {
  var bytes = new TextEncoder().encode(String(text));
  var at = _malloc(bytes.length + 1);
  if (!at) return 0;
  HEAPU8.set(bytes, at);
  HEAPU8[at + bytes.length] = 0;
  return at;
}

Module['buildProcedureJson'] = function (recordsJson, optionsJson) {
  var records = tarselCopyIn(recordsJson);
  var options = tarselCopyIn(optionsJson);
  if (!records || !options) {
    _free(records);
    _free(options);
    throw new Error('tarsel_trajectory: out of memory');
  }
  var output = _tarsel_build_procedure(records, options);
  _free(records);
  _free(options);
  if (!output) throw new Error('tarsel_trajectory: out of memory');
  var text = UTF8ToString(output);
  _free(output);
  return text;
};
