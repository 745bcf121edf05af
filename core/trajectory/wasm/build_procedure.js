// buildProcedure export: two JSON texts in; the answer's JSON header as text
// and its coordinates copied out of the module's memory.
function tarselCopyIn(text, encoder) {
  var value = String(text);
  // Room for the worst case of UTF-8 (3 bytes per UTF-16 unit).
  var capacity = value.length * 3 + 1;
  var at = _malloc(capacity);
  if (!at) return null;
  var written = encoder.encodeInto(value, HEAPU8.subarray(at, at + capacity)).written;
  return { at: at, length: written };
}

var tarselEncoder = new TextEncoder();
var tarselDecoder = new TextDecoder();

Module['buildProcedure'] = function (recordsJson, optionsJson) {
  var records = tarselCopyIn(recordsJson, tarselEncoder);
  var options = records && tarselCopyIn(optionsJson, tarselEncoder);
  if (!records || !options) {
    if (records) _free(records.at);
    throw new Error('tarsel_trajectory: out of memory');
  }
  var answer = _tarsel_build_procedure(records.at, records.length, options.at, options.length);
  _free(records.at);
  _free(options.at);
  if (!answer) throw new Error('tarsel_trajectory: out of memory');
  var view = HEAPU32.subarray(answer >> 2, (answer >> 2) + 4);
  var header = tarselDecoder.decode(HEAPU8.subarray(view[0], view[0] + view[1]));
  var coordinates = HEAPF64.slice(view[2] >> 3, (view[2] >> 3) + view[3]);
  _tarsel_free_answer(answer);
  return { header: header, coordinates: coordinates };
};
