#include "kbfile/kb_file.h"
#include "kbfile/kb_image.h"
#include "model/dialogs.h"
#include "model/kb.h"

namespace {

KbLoadResult load(FieldReader* reader, bool (*keep_going)()) {
    if (!field_reader_detect(reader)) return KB_NOT_A_KB;
    KbImage image;
    switch (kb_image_read(reader, &image, keep_going)) {
    case IMAGE_NOT_KB:
        return KB_NOT_A_KB;
    case IMAGE_STOPPED:
        return KB_LOAD_STOPPED;
    case IMAGE_READ_OK:
        break;
    }
    // The image no longer needs the file's bytes.
    std::string().swap(reader->bytes);
    kb.field_separator = reader->separator;
    kb_build(image);
    return KB_LOADED;
}

} // namespace

KbLoadResult kb_load_bytes(std::string_view bytes, bool (*keep_going)()) {
    FieldReader reader;
    field_reader_init(&reader, bytes);
    return load(&reader, keep_going);
}

bool kb_load(const std::string& path) {
    FieldReader reader;
    if (!field_reader_open(&reader, path)) return false;
    switch (load(&reader, dialog_keep_going)) {
    case KB_LOADED:
        break;
    case KB_NOT_A_KB:
        dialog_warning(420);
        return false;
    default:
        return false;
    }
    if (kb.missing_references) dialog_warning(408);
    return true;
}
