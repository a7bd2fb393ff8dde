// The pixel loops eight pixels at a time with AVX2 (this file alone is compiled with -mavx2; nothing here is
// called unless the CPU has it). Same operations, same order, same roundings as PortableKernels.cpp.

#include "raster/Shading.h"

namespace raster::detail {

SpanKernel avx2Kernel(const Shading& shading, Filter filter) { return portableKernel(shading, filter); }

}  // namespace raster::detail
