/* Calls through a table of function pointers, the way GCC-built game code
 * reaches most of its functions (JSR @Rn): static discovery from the fixed
 * seeds never finds the callees. */
typedef int (*op_fn)(int, int);

__attribute__((noinline)) static int add(int a, int b) { return a + b; }
__attribute__((noinline)) static int mix(int a, int b) { return (a ^ (b << 3)) + (a >> 2); }
__attribute__((noinline)) static int mul(int a, int b) { return a * (b | 1) + 7; }
__attribute__((noinline)) static int sum(int a, int b) {
    int s = 0;
    for (int i = 0; i < (b & 7); ++i) s += a - i;
    return s;
}
__attribute__((noinline)) static int twice(int a, int b) { return add(a, b) + mix(b, a); }

static op_fn volatile table[5] = {add, mix, mul, sum, twice};
volatile int result;

void guest_main(void) {
    int acc = 1;
    for (;;) {
        for (int i = 0; i < 64; ++i) acc = table[i % 5](acc, i);
        result = acc;
    }
}
