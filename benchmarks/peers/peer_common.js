// What the two peer programs share: their command line, loading a package from
// the install folder that benchmarks/peers.sh filled (never from the source tree), and
// the result file that compare.js reads.
//
//   node PROGRAM INSTALL_FOLDER MEASUREMENTS_FILE RESULT_JSON
'use strict';
const fs = require('fs');
const path = require('path');
const { createRequire } = require('module');

function peer_arguments() {
    const [install_folder, measurements_file, result_file] = process.argv.slice(2);
    if (!result_file) {
        process.stderr.write('usage: node ' + path.basename(process.argv[1]) +
                             ' INSTALL_FOLDER MEASUREMENTS_FILE RESULT_JSON\n');
        process.exit(2);
    }
    const peer_require = createRequire(path.join(path.resolve(install_folder), 'package.json'));
    return { peer_require, measurements_file: path.resolve(measurements_file), result_file };
}

function peer_installed_version(peer_require, package_name) {
    return peer_require(package_name + '/package.json').version;
}

function peer_seconds_since(start) {
    return Number(process.hrtime.bigint() - start) / 1e9;
}

// rows: [station, min, mean, max] with the peer's doubles as they came out.
function peer_write_result(result_file, result) {
    result.max_rss_kib = process.resourceUsage().maxRSS;
    fs.writeFileSync(result_file, JSON.stringify(result));
}

module.exports = { peer_arguments, peer_installed_version, peer_seconds_since, peer_write_result };
