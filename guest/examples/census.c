/* A tool that reads and changes the knowledge base: it counts the objects,
 * their attributes and their values, writes one line for each object to
 * the conclusions, then the first line of each rule (its number and
 * name), and, when the knowledge base has the attribute census|objects,
 * makes the number of objects its value. */
#include <stdio.h>
#include <string.h>

#include "wyndrell_guest.h"

#define NAME_MAX_LENGTH 600
#define DEPTH_MAX 32

static int objects;

static int count_of(int code, const char* name) {
    const wg_slot slot = wg_text(name);
    int32_t n = 0;
    return wg_request(code, &slot, 1, &n) == WG_OK ? (int)n : 0;
}

/* The n-th child of the object (NULL: the n-th object without a parent). */
static int child(const char* object, int n, char* name) {
    const wg_slot slots[] = {wg_text(object), wg_number(n), wg_buffer(name, NAME_MAX_LENGTH),
                             wg_number(NAME_MAX_LENGTH)};
    return wg_request(WG_CHILD, slots, 4, NULL) == WG_OK;
}

static void describe(const char* object) {
    int values = 0;
    const int attributes = count_of(WG_ATTRIBUTE_COUNT, object);
    for (int i = 1; i <= attributes; ++i) {
        char attribute[NAME_MAX_LENGTH], reference[2 * NAME_MAX_LENGTH + 2];
        const wg_slot slots[] = {wg_text(object), wg_number(i),
                                 wg_buffer(attribute, NAME_MAX_LENGTH),
                                 wg_number(NAME_MAX_LENGTH)};
        if (wg_request(WG_ATTRIBUTE, slots, 4, NULL) != WG_OK) continue;
        snprintf(reference, sizeof reference, "%s|%s", object, attribute);
        values += count_of(WG_VALUE_COUNT, reference);
    }
    char line[NAME_MAX_LENGTH + 80];
    snprintf(line, sizeof line, "Census: %s has %d attributes and %d values", object, attributes,
             values);
    wg_conclude(line);
    ++objects;
}

static void walk(const char* parent, int depth) {
    char name[NAME_MAX_LENGTH];
    for (int n = 1; depth < DEPTH_MAX && child(parent, n, name); ++n) {
        describe(name);
        walk(name, depth + 1);
    }
}

/* Each rule as the rule listing writes it; its first line here. */
static void rules(void) {
    int32_t count = 0;
    wg_request(WG_RULE_COUNT, NULL, 0, &count);
    for (int n = 1; n <= count; ++n) {
        char text[4096], line[4200];
        const wg_slot slots[] = {wg_number(n), wg_buffer(text, sizeof text),
                                 wg_number(sizeof text)};
        if (wg_request(WG_RULE, slots, 3, NULL) != WG_OK) continue;
        text[strcspn(text, "\n")] = 0;
        snprintf(line, sizeof line, "Census: %s", text);
        wg_conclude(line);
    }
}

int main(int argc, char** argv) {
    if (wg_start(argc, argv) != 0) {
        fprintf(stderr, "census: run me from Wyndrell\n");
        return 2;
    }
    walk(NULL, 0);
    rules();
    char count[16];
    snprintf(count, sizeof count, "%d", objects);
    const wg_slot target = wg_text("census|objects");
    if (wg_request(WG_ATTRIBUTE_EXISTS, &target, 1, NULL) == WG_OK) {
        const wg_slot first[] = {wg_text("census|objects"), wg_number(1)};
        while (wg_request(WG_REMOVE_VALUE, first, 2, NULL) == WG_OK) {
        }
        wg_add_value("census|objects", count, 6, 1.0);
    }
    return wg_finish(count) == 0 ? 0 : 1;
}
