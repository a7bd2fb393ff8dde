#pragma once
// The recipes of the pictures: the production description read, each picture's image framed from its photo,
// painted into a stroke file, and the contact sheet of every painted picture.

#include "AssetBuilder.h"

namespace assets {

void addPictureRecipes(AssetBuilder* builder);

}  // namespace assets
