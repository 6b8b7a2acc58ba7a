// The page for people: one HTML file, its script and its style, served by
// the program itself from what the build put in it.
#include "serve/api.h"
#include "serve/page_assets.h"

void page_install(httplib::Server* server) {
    for (size_t i = 0; i < PAGE_ASSET_COUNT; ++i) {
        const PageAsset& asset = PAGE_ASSETS[i];
        server->Get(asset.path, [&asset](const httplib::Request&, httplib::Response& res) {
            res.set_content(asset.body, asset.type);
        });
    }
}
