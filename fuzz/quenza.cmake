# Quenza: the decoder against a byte-by-byte reference, and encode-then-decode through both
# modes and both match finders. The codec's sources are compiled into each target so that
# they carry the fuzzer's instrumentation.
get_target_property(quenza_dir lumbra_quenza SOURCE_DIR)
get_target_property(quenza_sources lumbra_quenza SOURCES)
list(TRANSFORM quenza_sources PREPEND ${quenza_dir}/)

lumbra_add_fuzzer(quenza_decode quenza_decode_fuzzer.cpp ${quenza_sources})
lumbra_add_fuzzer(quenza_roundtrip quenza_roundtrip_fuzzer.cpp ${quenza_sources})
