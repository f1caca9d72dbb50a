// In the browser the sine, cosine and tangent are JavaScript's (Math.sin
// and its like) in place of the C library's, whose reduction of huge angles
// alone is nearly 5 KB of the site. Each result is a double, as the C
// library's is, and the caller rounds it to float
// (math/rounded_to_float.h), where the two agree: the frames are the same.
#include <emscripten.h>

EM_JS(double, browserSin, (double x), { return Math.sin(x); });
EM_JS(double, browserCos, (double x), { return Math.cos(x); });
EM_JS(double, browserTan, (double x), { return Math.tan(x); });

extern "C" {
double sin(double x) { return browserSin(x); }
double cos(double x) { return browserCos(x); }
double tan(double x) { return browserTan(x); }
}
