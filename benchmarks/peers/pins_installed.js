// Exits 0 when the install folder holds every package of its package.json at
// exactly the pinned version, 1 otherwise.
//
//   node pins_installed.js INSTALL_FOLDER
'use strict';
const path = require('path');
const { createRequire } = require('module');

const manifest = path.join(path.resolve(process.argv[2] || '.'), 'package.json');
try {
    const from_folder = createRequire(manifest);
    const pins = from_folder(manifest).dependencies;
    for (const [name, version] of Object.entries(pins)) {
        if (from_folder(name + '/package.json').version !== version) process.exit(1);
    }
} catch (error) {
    process.exit(1);
}
