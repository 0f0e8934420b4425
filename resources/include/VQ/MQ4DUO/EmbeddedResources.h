#pragma once
// Enters the files under resources/ (see resources.txt) into the process-wide
// resource registry. Called once at start-up, before anything loads a resource.
void registerEmbeddedResources();
