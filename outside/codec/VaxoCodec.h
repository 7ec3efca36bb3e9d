#pragma once
// Lossless delta coder for 8-bit sample sequences: one header byte 0xA7, one variable-length symbol per
// sample (1, 5, 7, 8 or 11 bits, most significant bit first) and a ten-bit trailer.

#if defined(VAXO_CODEC_BUILD)
#define VAXO_CODEC_API __attribute__((visibility("default")))
#else
#define VAXO_CODEC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Compresses length bytes of input. On return *output holds a buffer from the C allocator (give it back
// with VAXOCompressFreeBuffer) and *outputLength its size; both are none/0 when nothing could be made.
// A null input with a nonzero length, a negative length or null output variables change nothing.
VAXO_CODEC_API void VAXOCompress(const unsigned char* input, int length, unsigned char** output,
                                 int* outputLength);

// Expands count samples of a compressed stream into output (room for count bytes). Returns 1 only when
// all count samples were decoded; 0 for a bad header, a stream that ends early, null buffers or negative
// lengths. After a short stream the samples decoded so far are in output.
VAXO_CODEC_API int VAXODecompress(const unsigned char* input, int length, unsigned char* output, int count);

// Frees a buffer returned by VAXOCompress: 1 when freed, 0 (nothing freed) for a null buffer or a
// negative length.
VAXO_CODEC_API int VAXOCompressFreeBuffer(unsigned char* buffer, int length);

#ifdef __cplusplus
}
#endif
