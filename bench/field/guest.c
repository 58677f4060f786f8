/* The whole-board benchmark's game-shaped program: each field it runs the
 * integer, memory and float kernels, transforms a mesh with a 4x4 float
 * matrix, sends the strips to the tile accelerator through store queue 0
 * and starts a render, then waits for the next VBlank-in by polling the
 * count the interrupt handler keeps in RAM, as a game's main loop does.
 * KERNEL_PASSES sizes the work to about 70 % of a field's cycles. */
#include "../sh4_rec/kernels.h"

#define KERNEL_PASSES 32
#define STRIPS 192
#define STRIP_VERTICES 6

#define REG(a) (*(volatile uint32_t*)(a))
#define QACR0 0xFF000038u
#define QACR1 0xFF00003Cu
#define SQ0 ((volatile uint32_t*)0xE0000000u)
#define REGION_BASE 0xA05F802Cu
#define OL_BASE 0xA05F8124u
#define ALLOC_CTRL 0xA05F8140u
#define TILE_CLIP 0xA05F813Cu
#define LIST_INIT 0xA05F8144u
#define STARTRENDER 0xA05F8014u
#define REGION_ARRAY ((volatile uint32_t*)0xA5100000u)
#define RESULTS ((volatile uint32_t*)0x0C100000u)

volatile uint32_t guest_fields;
static struct kernel_memory memory;
static float mesh[STRIPS * STRIP_VERTICES][3];

/* One 32-byte TA parameter through store queue 0. */
static void send(uint32_t w0, float x, float y, float z, uint32_t colour) {
    union {
        float f;
        uint32_t u;
    } cx, cy, cz;
    cx.f = x;
    cy.f = y;
    cz.f = z;
    volatile uint32_t* q = SQ0;
    q[0] = w0;
    q[1] = cx.u;
    q[2] = cy.u;
    q[3] = cz.u;
    q[4] = 0;
    q[5] = 0;
    q[6] = colour;
    q[7] = 0;
    __asm__ volatile("pref @%0" : : "r"(q) : "memory");
}

static void transform_and_send(const float m[16], uint32_t field) {
    REG(REGION_BASE) = 0x00100000u;
    REG(OL_BASE) = 0x00200000u;
    REG(ALLOC_CTRL) = 1;  /* 32-byte opaque blocks */
    REG(TILE_CLIP) = 0;
    REG(LIST_INIT) = 0x80000000u;
    for (int s = 0; s < STRIPS; ++s) {
        send(0x80000000u, 0.0f, 0.0f, 0.0f, 0);  /* opaque polygon, packed colour */
        for (int k = 0; k < STRIP_VERTICES; ++k) {
            const float* v = mesh[s * STRIP_VERTICES + k];
            float x = m[0] * v[0] + m[1] * v[1] + m[2] * v[2] + m[3];
            float y = m[4] * v[0] + m[5] * v[1] + m[6] * v[2] + m[7];
            float w = m[12] * v[0] + m[13] * v[1] + m[14] * v[2] + m[15];
            float inv = 1.0f / (w > 0.01f ? w : 0.01f);
            uint32_t w0 = k + 1 == STRIP_VERTICES ? 0xF0000000u : 0xE0000000u;
            send(w0, 320.0f + x * inv * 240.0f, 240.0f + y * inv * 240.0f, inv, 0xFF000000u | (field * 7u + (uint32_t)s));
        }
    }
    send(0, 0.0f, 0.0f, 0.0f, 0);  /* end of list */
    REG(STARTRENDER) = 1;
}

static void set_up(void) {
    uint32_t s = 12345;
    for (int i = 0; i < STRIPS * STRIP_VERTICES; ++i)
        for (int k = 0; k < 3; ++k) mesh[i][k] = (float)(int32_t)(kernel_rand(&s) & 0xFFF) / 512.0f - 4.0f;
    REG(QACR0) = 0x10;  /* both store queues lead to area 4, the TA */
    REG(QACR1) = 0x10;
    /* One region entry: tile (0,0), last, the opaque list at the OL base. */
    REGION_ARRAY[0] = 0x80000000u;
    REGION_ARRAY[1] = 0x00200000u;
    REGION_ARRAY[2] = 0x80000000u;
    REGION_ARRAY[3] = 0x80000000u;
    REGION_ARRAY[4] = 0x80000000u;
}

void guest_main(void) {
    set_up();
    uint32_t seen = guest_fields;
    for (uint32_t field = 0;; ++field) {
        struct kernel_results r;
        for (int p = 0; p < KERNEL_PASSES; ++p) run_kernels(&memory, &r, field * KERNEL_PASSES + (uint32_t)p);
        float angle = (float)(field & 255) / 64.0f;
        float c = 1.0f - angle * angle / 2.0f, sn = angle - angle * angle * angle / 6.0f;
        const float m[16] = {c, -sn, 0, 0, sn, c, 0, 0, 0, 0, 1, 0, 0, 0, 0.25f, 6.0f};
        transform_and_send(m, field);
        RESULTS[0] = field;
        RESULTS[1] = r.integer_hash ^ r.crc ^ r.sorted_hash;
        while (guest_fields == seen) {
        }
        seen = guest_fields;
    }
}
