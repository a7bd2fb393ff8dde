#pragma once
// The recipes of the textures (the paper and the three dabs, each with a PNG preview under previews/) and of
// the stroke font, which is copied from assets/ as it stands.

#include "AssetBuilder.h"

namespace assets {

void addTextureRecipes(AssetBuilder* builder);
void addFontRecipe(AssetBuilder* builder);

}  // namespace assets
